// The library's extension classes; the programs here need none beyond the window classes.
#pragma once

#include <afxwin.h>
