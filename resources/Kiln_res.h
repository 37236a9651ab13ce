// Resource ids of the self-extractor builder.
#pragma once

// Dialogs are named: "MAINDLG", "ABOUTBOX". Icon: "SFXGCF".

// Main dialog controls
#define IDC_KILN_ABOUT 102
#define IDC_KILN_CLOSE 103
#define IDC_KILN_PATH 104
#define IDC_KILN_BROWSE 105
#define IDC_KILN_CREATE 106
#define IDC_KILN_LABEL 107
