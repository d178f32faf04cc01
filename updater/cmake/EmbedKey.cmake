# cmake -DKEY_FILE=<public key file> -DOUTPUT=<source> -P EmbedKey.cmake
# Writes the source that defines the updater's default public key.
file(READ "${KEY_FILE}" key)
string(STRIP "${key}" key)
if(NOT key MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "${KEY_FILE} does not hold a hexadecimal key")
endif()
set(text "#include \"DevUpdateKey.h\"\n\nnamespace corvanth::updater {\n\nconst char DevUpdateKey[] = \"${key}\";\n\n}  // namespace corvanth::updater\n")
file(WRITE "${OUTPUT}" "${text}")
