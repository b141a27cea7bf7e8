#include <gtest/gtest.h>

#include "ftp/FtpTypes.h"
