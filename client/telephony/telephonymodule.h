#pragma once
// The telephony module of Pellard: the phone box behind the main window's
// phone hook. RegisterTelephony plugs it in when the program starts; the
// main window's StartPhoneBox then starts it, and the device is closed when
// the event loop ends, before the windows go. PhoneBox() is the one driver
// the call windows (incoming call, dial pad, settings, call log) use.

namespace zelkor::client {

class PhoneBoxDriver;

void RegisterTelephony();
// The driver, made on first use over the data module and the device.
PhoneBoxDriver &PhoneBox();
// Closes the device and frees the driver (nothing when there is none).
void ClosePhoneBox();

} // namespace zelkor::client
