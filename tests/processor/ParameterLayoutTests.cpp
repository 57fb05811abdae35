#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"

TEST (ParameterLayout, Placeholder) { SUCCEED(); }
