// What the archive operations show while they run: the progress bar inside
// the status bar (its existence is the busy marker), the status texts and
// lights, and the overwrite question whose Cancel button timer 613 turns
// into "Yes to &All".
#include "manager/App.h"

#include "manager/ManagerText.h"

// Moving the bar repaints it at once, and thousands of small moves cost more
// than the work they show: the bar follows the count at most every 50 ms,
// and catches up at the last step.
enum { kRepaintMs = 50 };
static int s_range;
static int s_done;
static DWORD s_paintedAt;

static void Begin(void*, int range) {
    s_range = range;
    s_done = 0;
    s_paintedAt = GetTickCount();
    if (g_app.progress != 0) DestroyWindow(g_app.progress);
    g_app.progress = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 202, 2, 240,
                                     18, g_app.statusBar, 0, g_app.instance, 0);
    SendMessageA(g_app.progress, PBM_SETRANGE32, 0, (LPARAM)(range > 0 ? range : 0));
    SendMessageA(g_app.progress, PBM_SETSTEP, 1, 0);
    g_app.busy = g_app.progress;
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_WAIT));
    SetStatusLight("redlight");
    SetTimer(g_app.mainWindow, kOverwriteTimer, 1, 0);
}

static void Step(void*) {
    ++s_done;
    DWORD now = GetTickCount();
    if (g_app.progress == 0 || (s_done < s_range && now - s_paintedAt < kRepaintMs)) return;
    SendMessageA(g_app.progress, PBM_SETPOS, (WPARAM)s_done, 0);
    s_paintedAt = now;
}

// The status bar may paint itself at every new text (Wine's does, with its
// theme's gradients), so a new text is handed to it with the same restraint:
// the latest one waits for the next paint, a message box or the end.
static char s_latestStatus[kMessageRoom];
static int s_statusWaits;

static void ShowWaitingStatus(void) {
    if (!s_statusWaits) return;
    s_statusWaits = 0;
    SetStatusText(0, s_latestStatus);
}

// A text told at once (a file left out or warned) replaces any that waits.
static void ShowStatusNow(const char* text) {
    s_statusWaits = 0;
    SetStatusText(0, text);
}

static void Status(void*, const char* text) {
    CopyText(s_latestStatus, sizeof s_latestStatus, text);
    s_statusWaits = 1;
    DWORD now = GetTickCount();
    if (g_app.progress != 0 && now - s_paintedAt < kRepaintMs) return;
    ShowWaitingStatus();
    UpdateWindow(g_app.statusBar);
    s_paintedAt = now;
}

// The progress bar goes; the command that started the operation ends the
// busy state itself (EndBusy), so a run of several deletes stays busy.
static void End(void*) {
    ShowWaitingStatus();
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_ARROW));
    if (g_app.progress != 0) DestroyWindow(g_app.progress);
    g_app.progress = 0;
    if (g_app.busy != 0) g_app.busy = (HWND)1;
    SetStatusLight("greenlight");
    KillTimer(g_app.mainWindow, kOverwriteTimer);
}

static int AskOverwrite(void* context, const char* path) {
    OperationUi* ui = (OperationUi*)context;
    char text[kMessageRoom];
    wsprintfA(text, "The file %s already exists.\nDo you want to overwrite it?", path);
    ShowWaitingStatus();
    ui->promptState = 0;
    g_app.relabelledPrompt = 0;
    int answer = MessageBoxA(0, text, "Overwrite?", MB_YESNOCANCEL | MB_ICONQUESTION);
    ui->promptState = answer;
    return answer;
}

// What the current operation left out, told once when it ends.
static SkipList s_skips;

// Failures told since SkipSummaryBegin: no success beep after them.
static int s_failures;

void SkipSummaryBegin(void) {
    SkipListClear(&s_skips);
    s_failures = 0;
}

void SkipSummaryAdd(const char* name, const char* reason) {
    SkipListAdd(&s_skips, name, reason);
}

// One box for the whole operation: a box per file would stop a large add
// again and again. Its error icon gives the error beep, so the caller's
// success beep is left out whenever this returns more than 0.
int SkipSummaryShow(void) {
    int count = s_skips.count + s_skips.warned;
    if (count == 0) return 0;
    char text[kMessageRoom + kSkipTextRoom];
    SkipListMessage(&s_skips, text, sizeof text);
    const char* caption = SkipListCaption(&s_skips);
    SkipListClear(&s_skips);
    MessageBoxA(g_app.mainWindow, text, caption, MB_OK | MB_ICONERROR);
    return count;
}

int FinishOperation(int successBeep) {
    int failures = s_failures;
    s_failures = 0;
    if (SkipSummaryShow() > 0 || failures > 0) return 0;
    if (successBeep) MessageBeep(MB_ICONASTERISK);
    return 1;
}

// A file left out (hostile name, path too long, damaged data): the status
// bar shows it at once and the summary keeps it for the end.
static void Skipped(void*, const char* name, const char* reason) {
    char text[kMessageRoom];
    wsprintfA(text, "Skipped: %s (%s)", name, reason);
    ShowStatusNow(text);
    SkipSummaryAdd(name, reason);
}

// A file stored with a warning (it changed while it was read): told like
// a file left out, in the status bar and in the summary at the end.
static void Warned(void*, const char* name, const char* reason) {
    char text[kMessageRoom];
    wsprintfA(text, "Warning: %s (%s)", name, reason);
    ShowStatusNow(text);
    SkipListWarn(&s_skips, name, reason);
}

static void Failed(void*, const char* path, const char* reason) {
    ++s_failures;
    char text[kMessageRoom];
    FailureMessage(path, reason, text, sizeof text);
    ShowWaitingStatus();
    MessageBoxA(g_app.mainWindow, text, "Quasp - Error", MB_OK | MB_ICONEXCLAMATION);
}

static void EntryDone(void*) {
    g_app.relabelledPrompt = 0;
}

static OperationUi s_ui;

OperationUi* ManagerUi(void) {
    if (s_ui.context != 0) return &s_ui;
    s_ui.context = &s_ui;
    s_ui.promptState = kPromptNone;
    s_ui.begin = Begin;
    s_ui.step = Step;
    s_ui.status = Status;
    s_ui.end = End;
    s_ui.askOverwrite = AskOverwrite;
    s_ui.skipped = Skipped;
    s_ui.warned = Warned;
    s_ui.failed = Failed;
    s_ui.entryDone = EntryDone;
    return &s_ui;
}

// Timer 613: while an overwrite question is open and not yet relabelled,
// find it and give its Cancel button the text "Yes to &All".
void OnOverwriteTimer(void) {
    KillTimer(g_app.mainWindow, kOverwriteTimer);
    UpdateWindow(g_app.mainWindow);
    if (s_ui.promptState != kPromptNone && g_app.relabelledPrompt == 0) {
        HWND box = FindWindowA("#32770", "Overwrite?");
        if (box != 0) {
            g_app.relabelledPrompt = box;
            SetDlgItemTextA(box, IDCANCEL, "Yes to &All");
        }
    }
    SetTimer(g_app.mainWindow, kOverwriteTimer, 1, 0);
}
