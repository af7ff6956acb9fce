#pragma once
// The receiver line of an unread short message, as the windows that open one
// (the main window's panel, an employee's unread pop-up) read and mark it: the
// line is read before anything opens, so that without the server the action
// asks to log in again and opens nothing half-read; it is marked read only
// once the message's text was shown, written against the line as it was read.

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// Reads the receiver line lineId (SMSRECVINFO.ID) with its message (the
// logical table SMSLIST) into line. A failure is thrown to the running
// action. False when the line or its message is gone (deleted meanwhile).
bool ReadMessageLine(data::MemTable &line, int lineId);

// Whether the line read is still unread.
bool MessageLineUnread(const data::MemTable &line);

// Marks the line read now (ISREAD 1, READTIME the client's time) and refreshes
// the shared message list. A refusal or a lost connection goes to the log and
// leaves the line unread (it comes back at the next refresh); nothing asks to
// log in again for it. True when stored.
bool MarkMessageLineRead(data::MemTable &line);

} // namespace zelkor::client
