#pragma once
// The standard requester window as the rest of the program calls it. Texts go in and
// answers come back through the dialog channel of App (RequestType, RequestText,
// RequestText2, RequestResult); the window itself implements Requester.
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

}  // namespace zarvik
