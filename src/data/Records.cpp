#include "data/Records.h"

TUser CurrentUser;
TReceiptMain CurrentReceipt;
TReceiptDetail CurrentReceiptDetail;
TStudent CurrentStudent;
TProduct CurrentProduct;
TBaseData CurrentBaseData;
