// Date and time controls; not used by the programs here.
#pragma once

#include <afxwin.h>
