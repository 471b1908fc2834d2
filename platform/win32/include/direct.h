// Folder calls of the C run time (_wmkdir).
#pragma once

#include <win32_wfile.h>
