// Expanding a self-extractor's archive through the one extraction routine.
// The archive comes from a file that anybody could have written: entries
// are read only up to the archive's total, and each one is checked and
// written the way every program writes an entry.
#include "stub/Extract.h"

#include <string.h>

#include "archive/Extract.h"
#include "common/Text.h"

namespace {

struct Progress {
    const SfxExtractUi* ui;
    uint32_t count;       // bytes consumed since the last step
};

void Consumed(Progress* p, uint32_t bytes) {
    p->count += bytes;
    while (p->count >= kSfxCopyChunk) {
        p->count -= kSfxCopyChunk;
        if (p->ui && p->ui->step) p->ui->step(p->ui->context);
    }
}

int AskReplace(void* context, const char* target) {
    const SfxExtractUi* ui = (const SfxExtractUi*)context;
    return ui && ui->askOverwrite ? ui->askOverwrite(ui->context, target) : 0;
}

int ReplaceAll(void*, const char*) { return 1; }

// Keeps the last "setup.exe" written for the hand-off, with its folder.
void NoteSetup(const char* target, SfxExtractResult* result) {
    const char* name = LastNamePart(target);
    if (CompareNoCase(name, "setup.exe") != 0) return;
    size_t folderLength = (size_t)(name - target) - 1;
    memcpy(result->setupPath, target, strlen(target) + 1);
    memcpy(result->setupFolder, target, folderLength);
    result->setupFolder[folderLength] = 0;
}

}  // namespace

int SfxExtractAll(FILE* self, uint32_t fileSize, const SfxTrailer* trailer,
                  const char* destFolder, const SfxExtractUi* ui, SfxExtractResult* result) {
    memset(result, 0, sizeof *result);
    ExtractRun run;
    if (!ExtractBegin(&run, self, destFolder, 1)) return 0;
    run.askReplace = trailer->overwrite ? ReplaceAll : AskReplace;
    run.context = (void*)ui;

    Progress progress = {ui, 0};
    if (ui && ui->begin) ui->begin(ui->context, (int)(((fileSize - trailer->archiveOffset) >> 15) & 0xFFFF));

    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, self, trailer->archiveOffset, trailer->entriesEnd);
    ArchiveEntry entry;
    while (ArchiveWalkNext(&walk, &entry)) {
        Consumed(&progress, 24 + entry.nameLength);
        if (entry.dataLength != 0) {
            char target[kPathRoom];
            int written = ExtractEntry(&run, &entry, target);
            if (written > 0) {
                if (ui && ui->status) ui->status(ui->context, LastNamePart(entry.name));
                result->filesWritten++;
                NoteSetup(target, result);
            } else if (written < 0) {
                result->skipped++;
            }
            Consumed(&progress, entry.dataLength);
        }
        if (ui && ui->idle) ui->idle(ui->context);
    }
    ExtractEnd(&run);
    if (ui && ui->end) ui->end(ui->context);
    return result->filesWritten;
}
