/*
 * Keeps the state that window systems share: the loaded and shown forms, the active one and the
 * queue of deferred calls. The lists hold plain pointers, so a form has to be reported through
 * FormDestroyed before its object is gone. Input passes nest by a counter, and the end of the
 * outermost one empties the queue.
 */
#include "ui/window_system.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>

#include "platform/filesystem.h"

namespace zarvik::ui {

namespace {
void Erase(std::vector<Form*>& v, Form* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }
}  // namespace

bool WindowSystem::PictureReadable(std::string_view path) const {
    const auto host = platform::ToHostPath(path);
    if (!host) return false;
    std::ifstream in(*host, std::ios::binary);
    std::array<char, 8> head{};
    // A file shorter than eight bytes fails here, whatever it starts with.
    if (!in.read(head.data(), head.size())) return false;
    const std::string_view h(head.data(), head.size());
    return h.starts_with("BM") || h.starts_with("GIF8") || h.starts_with("\x89PNG\r\n\x1a\n") ||
           h.starts_with("\xff\xd8\xff");
}

void WindowSystem::FormDestroyed(Form& f) {
    Erase(loaded_, &f);
    Erase(shownOrder_, &f);
    if (active_ == &f) active_ = nullptr;
}

void WindowSystem::Defer(std::function<void()> call) {
    const bool waiting = !deferred_.empty();
    deferred_.push_back(std::move(call));
    // During a run no notice is needed, since the loop in RunDeferred takes up what its calls add.
    if (!waiting && !runningDeferred_) DeferredWaiting();
}

void WindowSystem::RunDeferred() {
    if (runningDeferred_) return;
    runningDeferred_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{runningDeferred_};
    while (!deferred_.empty()) {
        std::vector<std::function<void()>> calls;
        // Calls may defer more, which would invalidate an iteration over deferred_ itself; the
        // swap leaves them a separate list.
        calls.swap(deferred_);
        for (auto& call : calls) call();
    }
}

void WindowSystem::EndInput() {
    if (--inputDepth_ == 0) RunDeferred();
}

void WindowSystem::Refresh(Form&) {}
void WindowSystem::RefreshControl(Control& c) { Refresh(c.Parent()); }

FrameMetrics WindowSystem::FrameOf(const Form& f) const {
    bool caption = f.ControlBox() || !f.Caption().empty();
    switch (f.BorderStyle()) {
        case BorderStyle::None: return {0, 0, 0, 0};
        case BorderStyle::FixedSingle:
        case BorderStyle::FixedDialog: return {3, caption ? 22 : 3, 3, 3};
        case BorderStyle::Sizable: return {4, caption ? 23 : 4, 4, 4};
        case BorderStyle::FixedToolWindow: return {3, caption ? 19 : 3, 3, 3};
        case BorderStyle::SizableToolWindow: return {4, caption ? 20 : 4, 4, 4};
    }
    return {};
}

void WindowSystem::SetActiveForm(Form* f) {
    if (f == active_) return;
    Form* old = active_;
    active_ = f;
    if (old != nullptr && old->IsLoaded()) old->FireDeactivate();
    // The Deactivate handler may have made another form active; f then gets no Activate.
    if (f != nullptr && active_ == f) f->FireActivate();
}

void WindowSystem::TrackLoaded(Form& f) {
    if (std::find(loaded_.begin(), loaded_.end(), &f) == loaded_.end()) loaded_.push_back(&f);
}

void WindowSystem::TrackShown(Form& f) {
    // Removed first, so that a form shown again moves to the end and is listed once.
    Erase(shownOrder_, &f);
    shownOrder_.push_back(&f);
}

void WindowSystem::FormGone(Form& f) {
    Erase(shownOrder_, &f);
    // A form that was only hidden stays among the loaded ones.
    if (!f.IsLoaded()) Erase(loaded_, &f);
    if (active_ != &f) return;
    Form* next = nullptr;
    for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it)
        if ((*it)->Visible() && (*it)->IsLoaded()) {
            next = *it;
            break;
        }
    SetActiveForm(next);
}

}  // namespace zarvik::ui
