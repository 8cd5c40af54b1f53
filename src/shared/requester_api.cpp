#include "shared/requester_api.h"

#include "app/app.h"
#include "shared/form_multi.h"

namespace zarvik {

void ShowRequester(App& app, int16_t requestType) {
    app.RequestType = requestType;
    if (!app.StandardRequester && app.Windows) RequesterWindow(app);
    if (!app.StandardRequester) {
        app.RequestResult = kRequestCancel;
        return;
    }
    app.StandardRequester->Show(app);
}

}  // namespace zarvik
