#pragma once
// The standard requester window as the rest of the program calls it. Texts go in and
// answers come back through the dialog channel of App (RequestType, RequestText,
// RequestText2, RequestResult); the window itself implements Requester. The channel keeps
// the last answer for whoever reads it later, so it changes only through the calls below.
#include <cstdint>
#include <string>

namespace zarvik {

struct App;

// Answers in RequestResult.
enum RequestAnswer : int16_t {
    kRequestOk = 1,
    kRequestAll = 2,
    kRequestNone = 3,
    kRequestCancel = 4,
    kRequestYes = 5,
    kRequestNo = 6,
};

// Request type of the network logon: user name in the upper box (RequestText2), password
// in the lower, masked box (RequestText).
inline constexpr int16_t kRequestNetworkLogon = 33;

// The error a caller is handling when it asks one of the error requests: its number and
// message text, shown as "Error  5: Access denied".
struct RequestedError {
    int32_t Number = 0;
    std::string Description;
};

class Requester {
public:
    virtual ~Requester() = default;
    // Shows the window modally in the layout of app.RequestType.
    virtual void Show(App& app) = 0;
    // Empties both text boxes, so that what was typed (a password) is not shown again by a
    // later request that keeps the boxes' texts.
    virtual void ClearBoxes() = 0;
};

// Sets the request type and shows the requester, made on first use on the App's window
// system. Without a window system or a requester the answer is Cancel.
void ShowRequester(App& app, int16_t requestType);

// What a request gives back: the button (a RequestAnswer, 0 for a window closed without
// one) and the text of the lower box.
struct RequestReply {
    int64_t Result = 0;
    std::string Text;
};
// Asks the standard requester in the layout of `requestType` about `text`, the request's
// RequestText.
RequestReply AskRequester(App& app, int16_t requestType, std::string text);
// An error request: the requester shows the error the caller is handling, and `text` (the
// file it concerns) where the layout has it.
RequestReply AskAboutError(App& app, int16_t requestType, const RequestedError& error, std::string text);
RequestReply AskAboutError(App& app, int16_t requestType, const RequestedError& error);

// A window or a command that answers in the requester's place (the drive pop-up, the sort
// and history windows, a scripted requester, a command's argument) leaves its answer where
// the requester leaves one; a step whose question starts afresh empties the text first.
void SetRequestText(App& app, std::string text);
void ClearRequestText(App& app);
void SetRequestResult(App& app, int64_t result);
// The second text, which the two-box layouts preset: a file operation leaves its statistics
// line there for the results report.
void SetRequestText2(App& app, std::string text);

}  // namespace zarvik
