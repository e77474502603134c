#include "platform/forms/test.h"
