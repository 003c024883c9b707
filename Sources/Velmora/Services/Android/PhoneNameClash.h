#pragma once

#include "Bridge/VelmoraError.h"

#include <QString>

// The refusals of a new name on the phone that would meet a name held there under another spelling,
// naming both (error descriptions stay English).
class PhoneNameClash {
public:
    // The folder holds `held`, which some phone storages take for `name` and others do not
    // (PhoneFolderNames::Match::maybeSame): nothing is made under `name`, since it might replace `held` or
    // write into it. "Strasse.pdf" and "Straße.pdf" may be one name on the phone.
    static VelmoraError mayBeOneName(const QString& name, const QString& held);
    // Two items of one folder on the computer that the phone holds under one name: `sent` went, `name`
    // is not sent, since it would replace `sent`. "a.jpg" was not sent: it and "A.jpg" are one name on
    // the phone.
    static VelmoraError notSentBeside(const QString& name, const QString& sent);
};
