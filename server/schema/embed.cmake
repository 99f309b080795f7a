# Writes OUTPUT: a C++ source holding each of FILES ('|'-separated) as a raw string literal
# (server/Schema.h).
string(REPLACE "|" ";" FILES "${FILES}")
set(body "// Generated from server/schema/*.sql.\n#include \"server/Schema.h\"\n\nnamespace server::schema {\n\nconst std::vector<File>& files()\n{\n    static const std::vector<File> all = {\n")
foreach(f ${FILES})
  get_filename_component(name ${f} NAME)
  file(READ ${f} text)
  string(APPEND body "        {\"${name}\", R\"norix_schema(${text})norix_schema\"},\n")
endforeach()
string(APPEND body "    };\n    return all;\n}\n\n} // namespace server::schema\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
