#pragma once

// The record lives in core: the information sheet's store reads it too.
#include "core/info/InfoTarget.h"
