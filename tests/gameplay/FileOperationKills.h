// Kills this process at a chosen file operation: every fsync, rename and unlink the process makes is
// counted, and the one numbered `KillAtFileOperation` raises SIGKILL before it happens. The functions are
// interposed for the whole executable they are linked into, so they live in a test program of their own.
#pragma once

namespace Qiluan::Gameplay::Testing {

// 0: never kill (operations are still counted).
void KillAtFileOperation(int operation);
// Operations seen since the last KillAtFileOperation call.
int FileOperationsSeen();

} // namespace Qiluan::Gameplay::Testing
