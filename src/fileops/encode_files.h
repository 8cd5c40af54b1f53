#pragma once
// "*!DeEnCode": the selected files copied to the other window through the keyed
// transformation, which turns an encoded file back into its original with the same key.
namespace zarvik {

struct App;

// The key is the command's argument for this run only, else the setting; an empty key is one
// blank. Nothing starts unless the user confirms the key, which is shown masked.
void InternalDeEnCode(App& app);

}  // namespace zarvik
