// Creating and freeing every norm and property buffer of the field program in one call.
#pragma once

namespace kv {

// Every buffer in the fixed creation order into its variable (BufferVar), made with the
// connection of the norm level current now; then the key-figure registry when it does not exist.
// Reads nothing. A table the program's schema generation does not carry keeps a nil variable.
// The norm buffers are written against FieldGeneration: a layer of another generation raises
// EKvFatalErr before anything is made.
void CreateDBBuffers();
// Frees the key figures first (their subscriptions end), then every buffer; nil variables are
// left alone.
void FreeDBBuffers();

} // namespace kv
