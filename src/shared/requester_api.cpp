/*
 * Passes questions to the one requester window through fields of App: the calls fill in the
 * request, show the window and copy the answer out. The fields must be set before ShowRequester,
 * since the window gets nothing but the App.
 */
#include "shared/requester_api.h"

#include <utility>

#include "app/app.h"
#include "shared/form_multi.h"

namespace zarvik {

void ShowRequester(App& app, int16_t requestType) {
    app.RequestType = requestType;
    if (!app.StandardRequester && app.Windows) RequesterWindow(app);
    // Tested again because the line above may have made no requester; the caller then gets Cancel
    // instead of a stale answer.
    if (!app.StandardRequester) {
        app.RequestResult = kRequestCancel;
        return;
    }
    app.StandardRequester->Show(app);
}

RequestReply AskRequester(App& app, int16_t requestType, std::string text) {
    app.RequestText = std::move(text);
    ShowRequester(app, requestType);
    return {app.RequestResult, app.RequestText};
}

RequestReply AskAboutError(App& app, int16_t requestType, const RequestedError& error, std::string text) {
    app.RequestError = error;
    return AskRequester(app, requestType, std::move(text));
}

// Leaves RequestText as it was, so the layout sees whatever text an earlier step put there.
RequestReply AskAboutError(App& app, int16_t requestType, const RequestedError& error) {
    app.RequestError = error;
    ShowRequester(app, requestType);
    return {app.RequestResult, app.RequestText};
}

void SetRequestText(App& app, std::string text) { app.RequestText = std::move(text); }

void ClearRequestText(App& app) { app.RequestText.clear(); }

void SetRequestResult(App& app, int64_t result) { app.RequestResult = result; }

void SetRequestText2(App& app, std::string text) { app.RequestText2 = std::move(text); }

}  // namespace zarvik
