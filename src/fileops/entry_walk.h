#pragma once
// The frame of an operation that looks at each entry of the running list on its own and
// changes nothing: a cancel skips the rest, Skip or an error ends the entry, and every entry
// that ends in a state counts as an error for the result list.
#include <cstdint>

#include "app/app.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "ui/text_util.h"

namespace zarvik {

class EntryWalk {
protected:
    EntryWalk(FormCopy& window, bool companion)
        : w_(window), app_(window.Application()), op_(window.Operation()), companion_(companion) {}

    // Runs `look` on every entry that is not passed over because of a cancel; `look` answers
    // whether the entry counts to the overall progress.
    template <class Look>
    void Walk(Look look) {
        for (int32_t i = 0; i <= op_.RunningCopyListLast; ++i) {
            w_.CopyIndex = i;
            CopyListEntry& e = Item(i);
            if (IsSet(w_.OperationCancelled)) {
                e.State = kStateSkipped;
            } else {
                app_.SkipCurrent = kFalse;
                w_.LabelCopy[0].SetCaption(ui::ControlPictures(e.Source.Path()));
                const bool counted = look(i);
                if (Skipping() && e.State == 0) e.State = kStateSkipped;
                // The progress lets events run: a Cancel clicked there comes when the entry
                // is settled, and stops only what follows.
                if (counted) w_.ShowTotalProgress(-5);
                if (IsSet(op_.CancelAll)) w_.OperationCancelled = kTrue;
            }
            if (e.State != 0) ++op_.ErrorCount;
        }
    }

    CopyListEntry& Item(int32_t i) { return op_.RunningCopyList[static_cast<size_t>(i)]; }
    bool Skipping() const { return IsSet(app_.SkipCurrent); }

    FormCopy& w_;
    App& app_;
    FileOperation& op_;
    bool companion_;
};

}  // namespace zarvik
