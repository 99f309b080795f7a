#pragma once
// A check run under every test: each record a cached-update dataset applies through its update
// object must have every column of the written table that the record changed named in the
// statement. A window that sets a column its statement leaves out shows the user a value the
// table never keeps; the check fails the test that applied such a record.

namespace support {

void installAppliedFieldsCheck();

} // namespace support
