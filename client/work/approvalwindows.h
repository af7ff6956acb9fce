#pragma once
// The approval, plan and summary windows of work management, registered with
// FormRegistry by class name.

namespace zelkor::client {

void RegisterApprovalWindows();

} // namespace zelkor::client
