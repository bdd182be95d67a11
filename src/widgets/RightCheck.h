#pragma once

#include "data/Roles.h"

/// The role check a window makes when an action is asked for, before any
/// confirmation: true when @p user holds @p right; otherwise shows the
/// right's refusal (nothing for rights refused silently) and returns false.
bool CheckRight(const TUser& user, Right right);
