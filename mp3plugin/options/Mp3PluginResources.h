#pragma once
// Resource identifiers of mpaplug.dll (its resource script and the code that loads the
// resources both include this; plain macros, as the resource compiler reads them).

#define IDD_MP3_OPTIONS 102
#define IDB_MP3_PRODUCT 103
#define IDC_ID3V2_MODE 1001
#define IDC_ID3V1_MODE 1002
#define IDC_IGNORE_ID3V2 1003
