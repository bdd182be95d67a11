#include "data/Records.h"

TUser CurrentUser;
TReceiptDetail CurrentReceiptDetail;
TStudent CurrentStudent;
TProduct CurrentProduct;
TBaseData CurrentBaseData;
