// Ids of tables.rc, found on the include path.
#define IDD_FIRST 201
#define IDD_EMPTY 202
#define IDC_FIELD 1001
#define IDC_SECOND (IDC_FIELD + 1)
#define IDS_HELLO 10
#define IDS_JAPANESE 11
#define IDS_EDGE 0x0C
#define IDI_PANEL 105
