#pragma once
// The server's check of customer numbers on a save of the CLIENTINFO dataset:
// two desktop clients can draw the same automatic number, so unless the
// system parameter "允许客户编码重复" is true, a new or changed CLIENTNO that
// another customer holds is refused with "客户编码 已存在！". The data service
// runs the check inside the save's transaction and under the account's
// customer lock (the one the web and mobile inserts take), so two saves
// cannot both pass it.

#include "platform/dataservice/businessprocessor.h"

#include <QByteArray>

namespace zelkor::server {

// The refusal's text.
QString ClientNumberTakenText();
// The row check for BusinessProcessor.
data::BusinessProcessor::RowCheck ClientNumberCheck();
// Whether a delta inserts or updates rows of a dataset that writes CLIENTINFO
// (a delta that does not decode answers false: the apply refuses it anyway).
bool DeltaWritesClients(const data::Schema &schema, const QByteArray &delta);

} // namespace zelkor::server
