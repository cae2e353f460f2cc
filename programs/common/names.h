#pragma once
// File names the programs derive, and the renames that give a file made
// under a temporary name (platform/replace.h) its own.
#include <string>

// The argument cut at the first "." of its last path component, plus ext
// (".txt", ".dbf"): ../data/clients.dbf gives ../data/clients.txt.
std::string derived_name(const std::string& arg, const char* ext);

// True when the two names lead to the same file; for a name that does not
// exist, when its directory is the same and its last component differs
// only in letter case.
bool same_file(const std::string& a, const std::string& b);

// Ends the run (fatal exit, "<program> - Ошибка создания файла <target>"
// and the system's code) when no file can be made in target's directory.
void check_can_create(const std::string& target);

// Renames from to to, replacing to (file_rename_over); the fatal exit with
// the system's code when that fails.
void rename_over(const std::string& from, const std::string& to);
// The same for a file made only when missing (file_rename_new): one that
// another run made meanwhile is kept.
void rename_new(const std::string& from, const std::string& to);

// A new table under a temporary name beside name (Dbf_creat_beside):
// the name to open it by, until it is renamed.
std::string new_table(const std::string& name, const char* description);
