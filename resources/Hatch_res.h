// Resource ids of the self-extracting stub.
#pragma once

// Dialogs are named: "MAINDLG", "ABOUTBOX". Icon: "SFXGCF5".

// Main dialog controls
#define IDC_HATCH_ABOUT 102
#define IDC_HATCH_CLOSE 103
#define IDC_HATCH_FOLDER 104
#define IDC_HATCH_BROWSE 105
#define IDC_HATCH_STATUS 107
#define IDC_HATCH_DECOMPRESS 108
#define IDC_HATCH_PROGRESS 615
