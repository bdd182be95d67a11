/*
 * Defines the program-wide logged-in user record, starting with empty fields.
 */
#include "data/Records.h"

TUser CurrentUser;
