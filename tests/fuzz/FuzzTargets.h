#pragma once
// The fuzz targets of the engine's parsers, as plain functions: libFuzzer's entry points call them
// (sql/fuzz_sql.cpp, plsql/fuzz_plsql.cpp) and the corpus replay test runs every corpus file through them.
// Any input may be refused with an Oracle error; none may crash, hang or leak.
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The text through the tokenizer, the script splitter, the parser and the translator; a query is
// also run on a fresh database and its first rows read.
void sqlStatement(const uint8_t* data, size_t size);
// The text through the PL/SQL compiler.
void plsqlBlock(const uint8_t* data, size_t size);

} // namespace fuzz
