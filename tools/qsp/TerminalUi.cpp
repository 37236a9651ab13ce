// OperationUi for a terminal: see TerminalUi.h.
#include "tools/qsp/TerminalUi.h"

#include <stdio.h>
#include <string.h>

#include <chrono>

#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"

namespace {

// kLineWidth is the width that ClearBar blanks and that DrawBar pads to, so a short line fully
// covers a longer one drawn before it; kBarWidth is the number of '#' and '-' cells.
enum { kBarWidth = 30, kLineWidth = 78, kRedrawMs = 100 };

// InitTerminalUi sets the OperationUi context to the TerminalUi record itself, so every callback
// recovers its record with this cast.
TerminalUi* Of(void* context) {
    return (TerminalUi*)context;
}

// Writes kLineWidth spaces between two carriage returns, which leaves the cursor at column 0 so
// the next error or echoed line starts on an empty line; it does nothing when no bar is on screen.
void ClearBar(TerminalUi* t) {
    if (!t->barShown) return;
    fprintf(stderr, "\r%*s\r", kLineWidth, "");
    fflush(stderr);
    t->barShown = 0;
}

// Draws the bar; unless `now` is set, at most every kRedrawMs: a console
// can take longer to draw a line than a small file takes to add.
void DrawBar(TerminalUi* t, bool now = true) {
    if (!t->bar || !t->active) return;
    long long time = (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    if (!now && t->barShown && time - t->drawnAt < kRedrawMs) return;
    t->drawnAt = time;
    // A range of 0 or less counts as 1 and done is capped at range, so the division is safe and
    // filled stays within 0..kBarWidth; for example, done 7 of range 20 gives 7*30/20 = 10 '#'
    // cells and 20 '-' cells.
    int range = t->range > 0 ? t->range : 1;
    int done = t->done < range ? t->done : range;
    char bar[kBarWidth + 1];
    int filled = done * kBarWidth / range;
    memset(bar, '#', (size_t)filled);
    memset(bar + filled, '-', (size_t)(kBarWidth - filled));
    bar[kBarWidth] = 0;
    char line[kLineWidth + 1];
    char shown[kShownRoom];
    snprintf(line, sizeof line, "[%s] %d/%d %s", bar, done, t->range,
             ShowName(t->current, shown, sizeof shown));
    // The leading '\r' draws over the same line, and left-justified padding erases the rest of any
    // longer earlier text.
    fprintf(stderr, "\r%-*s", kLineWidth, line);
    fflush(stderr);
    t->barShown = 1;
}

void OnBegin(void* context, int range) {
    TerminalUi* t = Of(context);
    t->range = range;
    t->done = 0;
    // DrawBar draws nothing until active is set, so active must be set before the first draw.
    t->active = 1;
    DrawBar(t);
}

void OnStep(void* context) {
    TerminalUi* t = Of(context);
    ++t->done;
    // The last step draws at once so that the full bar is shown; earlier steps go through the
    // redraw throttle.
    DrawBar(t, t->done >= t->range);
}

void OnStatus(void* context, const char* text) {
    TerminalUi* t = Of(context);
    // Only status texts that begin with echoPrefix become lines on stdout, and the bar is cleared
    // first so that the line does not land on top of it.
    if (t->echoPrefix != nullptr && strncmp(text, t->echoPrefix, strlen(t->echoPrefix)) == 0) {
        ClearBar(t);
        char shown[kShownRoom];
        printf("%s\n", ShowName(text, shown, sizeof shown));
        if (t->bar) fflush(stdout);  // the line before the bar comes back
    }
    // The text is cut to fit the 64-byte current buffer, which DrawBar shows beside the bar.
    snprintf(t->current, sizeof t->current, "%s", text);
    DrawBar(t, false);
}

void OnEnd(void* context) {
    TerminalUi* t = Of(context);
    // After this, DrawBar draws nothing until the next begin, even if more callbacks arrive.
    ClearBar(t);
    t->active = 0;
}

// Reads the answer to the overwrite question from the terminal.
int AskOnTerminal(TerminalUi* t, const char* path) {
    ClearBar(t);
    fflush(stdout);
    char shown[kShownRoom];
    ShowName(path, shown, sizeof shown);
    for (;;) {
        fprintf(stderr, "The file %s already exists.\nDo you want to overwrite it? [y]es, [n]o, [a]ll: ",
                shown);
        fflush(stderr);
        char answer[32];
        // End of input or a read error counts as no; any other answer, including an empty line,
        // asks the question again.
        if (fgets(answer, sizeof answer, stdin) == nullptr) return kAnswerNo;
        switch (answer[0]) {
        case 'y': case 'Y': return kAnswerYes;
        case 'n': case 'N': return kAnswerNo;
        case 'a': case 'A': return kAnswerYesToAll;
        default: break;
        }
    }
}

int OnAskOverwrite(void* context, const char* path) {
    TerminalUi* t = Of(context);
    int answer = kAnswerNo;
    // With -y the answer is yes to all without asking; in ask mode a terminal stdin gets the
    // question, and any other stdin gets an error report and a kept file; kOverwriteNever answers
    // no silently.
    if (t->overwrite == kOverwriteAll) {
        answer = kAnswerYesToAll;
    } else if (t->overwrite == kOverwriteAsk && IsTerminal(stdin)) {
        answer = AskOnTerminal(t, path);
    } else if (t->overwrite == kOverwriteAsk) {
        ClearBar(t);
        ReportError(path, "exists, kept (-f or -y replaces it)");
    }
    if (answer == kAnswerNo) ++t->declined;
    // Drawn at once because the question or the error has cleared the bar.
    DrawBar(t);
    return answer;
}

// A path as the user gave it: the add is handed a relative folder as
// "./folder" (so that "." is the root it cuts off), and the user wrote
// "folder".
const char* AsGiven(const char* path) {
    // For example, "./docs" becomes "docs"; any other path is returned unchanged.
    return path[0] == '.' && path[1] == kPathSeparator ? path + 2 : path;
}

void OnSkipped(void* context, const char* name, const char* reason) {
    TerminalUi* t = Of(context);
    ClearBar(t);
    ReportError(AsGiven(name), reason);
    ++t->skipped;
    DrawBar(t);
}

void OnWarned(void* context, const char* name, const char* reason) {
    TerminalUi* t = Of(context);
    ClearBar(t);
    char warning[128];
    snprintf(warning, sizeof warning, "warning: %s", reason);
    ReportError(AsGiven(name), warning);
    ++t->warned;
    DrawBar(t);
}

// Unlike skipped and warned, the bar is not drawn again after a failure.
void OnFailed(void* context, const char* path, const char* reason) {
    TerminalUi* t = Of(context);
    ClearBar(t);
    ReportError(AsGiven(path), reason);
    ++t->failed;
}

void OnEntryDone(void* context) {
    ++Of(context)->chosen;
}

}  // namespace

int TerminalShowsBar(int quiet) {
    return !quiet && IsTerminal(stderr);
}

void InitTerminalUi(TerminalUi* terminal, const char* echoPrefix, OverwriteMode overwrite,
                    int quiet) {
    // Zeroing first leaves all counters and flags at 0 and current as an empty text.
    memset(terminal, 0, sizeof *terminal);
    terminal->echoPrefix = echoPrefix;
    terminal->overwrite = overwrite;
    terminal->bar = TerminalShowsBar(quiet);
    OperationUi& ui = terminal->ui;
    ui.context = terminal;
    ui.begin = OnBegin;
    ui.step = OnStep;
    ui.status = OnStatus;
    ui.end = OnEnd;
    ui.askOverwrite = OnAskOverwrite;
    ui.skipped = OnSkipped;
    ui.warned = OnWarned;
    ui.failed = OnFailed;
    ui.entryDone = OnEntryDone;
    ui.promptState = kPromptNone;
}
