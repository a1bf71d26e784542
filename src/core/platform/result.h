#pragma once
// The one result type, shared with the server and the tools.
#include "protocol/result.h"
