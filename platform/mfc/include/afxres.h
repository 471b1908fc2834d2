// Ids the library reserves for resources and commands.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_INT_RANGE 0xF111
#define AFX_IDP_PARSE_UINT 0xF11C
#define ID_HELP 0xE146
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define IDM_ABOUTBOX 0x0010
