// Makes a database file from a schema file.
//   mkdb schema.sql out.Mdb         makes out.Mdb anew (the empty file kept
//                                   beside the programs for new installations
//                                   and tests; an older one is replaced)
//   mkdb --keep schema.sql out.Mdb  makes out.Mdb only where none exists: a
//                                   file that is there holds a clinic's data
//                                   and is left exactly as it is
// The file is written under a temporary name in the same folder and moved to
// its name only when complete, so a stopped build leaves no half-made file.
#include <sqlite3.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void removeWithCompanions(const std::string &path)
{
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    std::remove((path + "-journal").c_str());
}

// Runs the schema on a new file at `path`; false with the reason printed.
bool makeFile(const std::string &schema, const std::string &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: cannot create %s\n", path.c_str());
        sqlite3_close(db);
        return false;
    }
    char *err = nullptr;
    const std::string text = "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE;" + schema + "\nCOMMIT;";
    bool ok = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok) {
        std::fprintf(stderr, "mkdb: %s\n", err ? err : "error");
        sqlite3_free(err);
    }
    // Fold the log into the file so that the file alone is complete.
    if (ok && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: %s\n", err ? err : "error");
        sqlite3_free(err);
        ok = false;
    }
    if (sqlite3_close(db) != SQLITE_OK)
        ok = false;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const bool keep = argc == 4 && std::strcmp(argv[1], "--keep") == 0;
    if (argc != 3 && !keep) {
        std::fprintf(stderr, "usage: mkdb [--keep] schema.sql out.Mdb\n");
        return 2;
    }
    const std::string schemaPath = argv[argc - 2];
    const std::string out = argv[argc - 1];

    if (keep && exists(out)) {
        std::printf("%s is there: left as it is\n", out.c_str());
        return 0;
    }
    if (keep && (exists(out + "-wal") || exists(out + "-journal"))) {
        // A log without its file belongs to a file that went missing; a new
        // file beside it could take it in. Leave both for the clinic to look at.
        std::fprintf(stderr, "mkdb: %s is missing but its log file is there: no new file made\n", out.c_str());
        return 0;
    }

    std::ifstream in(schemaPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkdb: cannot read %s\n", schemaPath.c_str());
        return 1;
    }
    std::stringstream sql;
    sql << in.rdbuf();

    const std::string tmp = out + ".new-" + std::to_string(::getpid());
    removeWithCompanions(tmp);
    if (!makeFile(sql.str(), tmp)) {
        removeWithCompanions(tmp);
        return 1;
    }
    std::remove((tmp + "-wal").c_str());
    std::remove((tmp + "-shm").c_str());

    if (keep) {
        // link() fails where a file of that name has appeared meanwhile: an
        // existing file is never replaced.
        if (::link(tmp.c_str(), out.c_str()) != 0) {
            const int err = errno;
            std::remove(tmp.c_str());
            if (err == EEXIST) {
                std::printf("%s is there: left as it is\n", out.c_str());
                return 0;
            }
            std::fprintf(stderr, "mkdb: cannot make %s: %s\n", out.c_str(), std::strerror(err));
            return 1;
        }
        std::remove(tmp.c_str());
        std::printf("made the empty %s\n", out.c_str());
        return 0;
    }
    std::remove((out + "-wal").c_str());
    std::remove((out + "-shm").c_str());
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "mkdb: cannot make %s: %s\n", out.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
