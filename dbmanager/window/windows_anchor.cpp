// The windows library is filled by the window, tables and dialogs folders; this keeps it a library
// until they do.
namespace dbm::windows {
int anchor() { return 0; }
}
