#pragma once
// The Vector-06C's 8080 timing: its bus stretches every machine cycle to
// four tacts, so the machine installs this table in its processor.
#include "cpu/i8080/intel8080_tacts.h"

extern const TIntel8080Tacts Vector06cTacts;
