#pragma once
// The server's customer numbers: the next automatic one, and the check on a
// save of the CLIENTINFO dataset:
// two desktop clients can draw the same automatic number, so unless the
// system parameter "允许客户编码重复" is true, a new or changed CLIENTNO that
// another customer holds is refused (NumberTaken, the field CLIENTNO and the
// number as facts) with "客户编码 已存在！". The data service
// runs the check inside the save's transaction and under the account's
// customer lock (the one the web and mobile inserts take), so two saves
// cannot both pass it.

#include "platform/dataservice/businessprocessor.h"

namespace zelkor::server {

// The next automatic customer number, for every caller that numbers a new
// customer (the card, the import and the web and mobile inserts): the one after
// the highest stored number (GetNextSerialNo), "000000000001" for an account
// without numbers; empty when the highest cannot be counted up ("ZZ", "99").
QString NextClientNumber(db::Attachment &connection, db::Transaction &transaction);
// The named command that answers it to the desktop client: output CLIENTNO.
QString NextClientNumberCommand();

// The refusal's text.
QString ClientNumberTakenText();
// The row check, registered for the table CLIENTINFO (ServerCore::rowChecks).
data::BusinessProcessor::RowCheck ClientNumberCheck();

} // namespace zelkor::server
