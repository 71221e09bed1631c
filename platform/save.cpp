// Saving a file whole or not at all, the same flow on every system: the new
// file is written under no name where the system allows it (else under a
// temporary one made for it alone), flushed to disk, given the name
// NAME.tmp-HOST-PID-N beside NAME and put in NAME's place in one step; the
// directory is flushed last. The steps that differ between systems are in
// platform/unix/save.cpp and platform/win/save.cpp (see save_primitives.h);
// the names, the tries and every message are here.
#include "platform/save.h"

#include "platform/save_primitives.h"
#include "platform/signals.h"

namespace save_steps {

std::string temporary_prefix(const std::string& base) { return base + ".tmp-"; }

long leftover_owner(const std::string& entry, const std::string& base, const std::string& host) {
    const std::string prefix = temporary_prefix(base);
    if (entry.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    // "HOST-PID-N" after the prefix.
    const std::string rest = entry.substr(prefix.size());
    const std::size_t last = rest.rfind('-');
    if (last == std::string::npos || last == 0 || last + 1 == rest.size()) {
        return 0;
    }
    const std::size_t before = rest.rfind('-', last - 1);
    if (before == std::string::npos || rest.compare(0, before, host) != 0 || before != host.size()) {
        return 0;
    }
    const std::string pid = rest.substr(before + 1, last - before - 1);
    const std::string attempt = rest.substr(last + 1);
    // Nine digits at most: more than any process id, and within a long.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos ||
        attempt.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::stol(pid);
}

}  // namespace save_steps

namespace {

using namespace save_steps;

// How many temporary names one save tries before it gives up: more than any
// number of leftovers a directory holds.
constexpr int NAME_TRIES = 100;

std::string temporary_name(const std::string& base, int attempt) {
    return temporary_prefix(base) + host_name() + "-" + std::to_string(process_id()) + "-" + std::to_string(attempt);
}

// The directory of `name`, not yet open.
Directory directory_of(const char* name) {
    const std::string whole(name);
    std::size_t separator = whole.size();
    while (separator > 0 && !is_separator(whole[separator - 1])) {
        --separator;
    }
    if (separator == 0) {
        return {".", "", whole, NONE};
    }
    const std::string path = separator == 1 ? whole.substr(0, 1) : whole.substr(0, separator - 1);
    return {path, whole.substr(0, separator), whole.substr(separator), NONE};
}

// The directory as the messages name it; the caller's message names the
// file, with its directory part, shown as it may be.
std::string said(const Directory& directory) {
    return directory.prefix.empty() ? "the working directory" : "its directory";
}

std::string cannot_create(const Directory& directory, const std::string& error) {
    return "cannot create a file in " + said(directory) + ": " + error;
}

// Whether the system refuses the replacing to everyone, root too: then the
// flow gives up before it creates a file it might not be let remove.
bool refuses_everyone(Refusal refusal) {
    return refusal != Refusal::none && refusal != Refusal::others_file && refusal != Refusal::read_only;
}

// Why the file cannot be replaced; empty if nothing refuses it.
std::string refusal_words(Refusal refusal, const Directory& directory) {
    switch (refusal) {
    case Refusal::none:
        break;
    case Refusal::others_file:
        return "it belongs to another user, in a directory where only its owner may replace it";
    case Refusal::read_only:
        return "it is marked read-only";
    case Refusal::directory_append_only:
        return said(directory) + " is append-only: it takes new files but lets none be renamed or removed";
    case Refusal::directory_immutable:
        return said(directory) + " is immutable";
    case Refusal::file_append_only:
        return "it is append-only";
    case Refusal::file_immutable:
        return "it is immutable";
    }
    return "";
}

// Tries the temporary names beside `directory.base` in turn with `take`
// (which creates or names a file by one) until one is free; on false,
// `temporary` is empty.
template <class Take>
bool take_temporary_name(const Directory& directory, std::string& temporary, Take take) {
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        temporary = temporary_name(directory.base, attempt);
        const Named taken = take(temporary);
        if (taken == Named::done) {
            return true;
        }
        if (taken == Named::failed) {
            break;
        }
    }
    temporary.clear();
    return false;
}

// Creates a file of a new temporary name beside `directory.base`; on false,
// `temporary` is empty.
bool create_named(const Directory& directory, std::string& temporary, Handle& file, std::string& error) {
    return take_temporary_name(directory, temporary, [&](const std::string& name) {
        return create_exclusive(directory, name, file, error);
    });
}

// Gives a file of create_unnamed() a new temporary name; on false,
// `temporary` is empty.
bool name_file(Handle file, const Directory& directory, std::string& temporary) {
    std::string error;
    return take_temporary_name(directory, temporary, [&](const std::string& name) {
        return name_unnamed(file, directory, name, error);
    });
}

// Fills the new file, gives it its permissions and flushes it to disk;
// `stopped` is set where an interrupt came between two slices.
bool fill(Handle file, const Directory& directory, const TextSource& source, std::string& reason, bool& stopped) {
    std::string error;
    std::string slice;
    const TextSlices slices = source();
    while (slices(slice)) {
        if (interrupt_caught()) {
            stopped = true;
            return false;
        }
        if (!write_all(file, slice, error)) {
            reason = "cannot write the new file: " + error;
            return false;
        }
    }
    if (!copy_permissions(file, directory, error)) {
        reason = "cannot give the new file the permissions of the earlier one: " + error;
        return false;
    }
    if (!flush_to_disk(file, error)) {
        reason = "cannot flush the new file to disk: " + error;
        return false;
    }
    return true;
}

}  // namespace

SaveTarget save_target(const char* name, std::string& reason) {
    switch (kind_of(name)) {
    case Kind::none:
    case Kind::regular:
        return SaveTarget::file;
    case Kind::stream:
        return SaveTarget::stream;
    case Kind::directory:
        reason = "it is a directory";
        return SaveTarget::refused;
    case Kind::other:
        break;
    }
    reason = "it is neither a regular file nor a device or pipe to write into";
    return SaveTarget::refused;
}

bool names_one_file(const char* first, const char* second) {
    if (std::string(first) == second) {
        return true;
    }
    const Directory one = directory_of(first);
    const Directory other = directory_of(second);
    return (same_file(identity_of(one.path.c_str()), identity_of(other.path.c_str())) &&
            same_name(one.base, other.base)) ||
           same_file(identity_of(first), identity_of(second));
}

bool file_can_be_saved(const char* name, std::string& reason) {
    switch (save_target(name, reason)) {
    case SaveTarget::refused:
        return false;
    case SaveTarget::stream: {
        // Opened only when saved: a FIFO would wait here for its reader.
        std::string error;
        if (!may_write(name, error)) {
            reason = "cannot write to it: " + error;
            return false;
        }
        return true;
    }
    case SaveTarget::file:
        break;
    }
    Directory directory = directory_of(name);
    std::string error;
    if (!open_directory(directory, error)) {
        reason = cannot_create(directory, error);
        return false;
    }
    remove_leftovers(directory);
    const Refusal refusal = replacing_is_refused(directory);
    if (refuses_everyone(refusal)) {
        reason = refusal_words(refusal, directory);
        close_directory(directory);
        return false;
    }
    bool can = true;
    without_signals([&] {
        // As the save makes its file: one without a name given a temporary
        // one, or else one made under such a name. Either needs a free
        // temporary name.
        Handle probe = NONE;
        std::string probe_name;
        bool made = create_unnamed(directory, probe, error);
        if (made && !name_file(probe, directory, probe_name)) {
            close_file(probe, error);
            made = false;
        }
        if (!made && !create_named(directory, probe_name, probe, error)) {
            reason = cannot_create(directory, error);
            can = false;
            return;
        }
        std::string ignored;
        close_file(probe, ignored);
        if (!probe_name.empty()) {
            remove_file(directory, probe_name);
        }
    });
    if (can && refusal != Refusal::none) {
        reason = refusal_words(refusal, directory);
        can = false;
    }
    close_directory(directory);
    return can;
}

namespace {

// A character device or a FIFO takes the text as it is: nothing to replace.
// An interrupt between two slices stops it there.
Saved save_stream(const char* name, const TextSource& source, std::string& reason) {
    Handle stream = NONE;
    std::string error;
    Streamed result = open_stream(name, stream, error);
    std::string slice;
    const TextSlices slices = source();
    while (result == Streamed::written && slices(slice)) {
        result = interrupt_caught() ? Streamed::stopped : write_stream(stream, slice, error);
    }
    std::string close_error;
    if (stream != NONE && !close_stream(stream, close_error) && result == Streamed::written) {
        error = close_error;
        result = Streamed::failed;
    }
    switch (result) {
    case Streamed::written:
        return Saved::yes;
    case Streamed::stopped:
        return Saved::stopped;
    case Streamed::failed:
        break;
    }
    reason = error;
    return Saved::failed;
}

// Standard output or standard error through its own descriptor, where the
// program's own writes go too, so that neither overwrites the other. After a
// signal it takes only what goes without waiting, as the closing line does.
Saved save_standard(StandardStream stream, const TextSource& source, std::string& reason) {
    std::string slice;
    const TextSlices slices = source();
    while (slices(slice)) {
        if (interrupt_caught()) {
            return Saved::stopped;
        }
        const char* next = slice.data();
        const char* const end = next + slice.size();
        while (next < end) {
            const auto left = static_cast<std::size_t>(end - next);
            std::size_t count = write_standard_now(stream, next, left);
            if (count == 0) {
                if (let_in_signal() != Caught::nothing) {
                    return Saved::stopped;
                }
                std::string error;
                switch (write_standard(stream, next, left, count, error)) {
                case WriteResult::written:
                    break;
                case WriteResult::interrupted:
                    return Saved::stopped;
                case WriteResult::failed:
                    reason = "cannot write to it: " + error;
                    return Saved::failed;
                }
            }
            next += count;
        }
    }
    return Saved::yes;
}

}  // namespace

Saved save_file(const char* name, const TextSource& source, std::string& reason) {
    switch (save_target(name, reason)) {
    case SaveTarget::refused:
        return Saved::failed;
    case SaveTarget::stream: {
        StandardStream standard = StandardStream::output;
        return standard_stream_at(name, standard) ? save_standard(standard, source, reason)
                                                  : save_stream(name, source, reason);
    }
    case SaveTarget::file:
        break;
    }
    Directory directory = directory_of(name);
    std::string error;
    if (!open_directory(directory, error)) {
        reason = cannot_create(directory, error);
        return Saved::failed;
    }
    const Refusal refusal = replacing_is_refused(directory);
    if (refuses_everyone(refusal)) {
        reason = refusal_words(refusal, directory);
        close_directory(directory);
        return Saved::failed;
    }
    std::string temporary;  // the new file's name, once it has one
    bool saved = false;
    bool stopped = false;
    Handle file = NONE;
    if (create_unnamed(directory, file, error)) {
        saved = fill(file, directory, source, reason, stopped);
        if (saved && !name_file(file, directory, temporary)) {
            // No name to be had for it (no /proc, say): written afresh under one.
            close_file(file, error);
            file = NONE;
        }
    }
    if (file == NONE) {
        if (!create_named(directory, temporary, file, error)) {
            reason = cannot_create(directory, error);
            close_directory(directory);
            return Saved::failed;
        }
        saved = fill(file, directory, source, reason, stopped);
    }
    if (!close_file(file, error) && saved) {
        reason = "cannot close the new file: " + error;
        saved = false;
    }
    // Said alike everywhere: the systems' own answers differ, Windows' even
    // from call to call.
    if (saved && kind_of(name) == Kind::directory) {
        reason = "it is a directory";
        saved = false;
    }
    // The new file is complete and closed: an interrupt caught by now still
    // keeps the earlier file.
    stopped = stopped || (saved && interrupt_caught());
    if (saved && !stopped && !replace(directory, temporary, error)) {
        reason = "cannot replace it: " + error;
        saved = false;
    }
    if ((!saved || stopped) && !temporary.empty()) {
        remove_file(directory, temporary);
    }
    // The replacing made durable. Too late to undo: the new file stands
    // there whole, but a crash could still bring the earlier one back.
    bool durable = true;
    if (saved && !stopped && !flush_directory(directory, error)) {
        reason = said(directory) + " could not be flushed to disk, so a crash could bring the earlier file back: " +
                 error;
        durable = false;
    }
    close_directory(directory);
    return stopped ? Saved::stopped : !saved ? Saved::failed : durable ? Saved::yes : Saved::not_durable;
}

TextSource in_one_slice(const std::string& text) {
    return [&text]() -> TextSlices {
        return [&text, handed = false](std::string& slice) mutable {
            if (handed) {
                return false;
            }
            slice = text;
            handed = true;
            return true;
        };
    };
}

Saved save_file(const char* name, const std::string& text, std::string& reason) {
    return save_file(name, in_one_slice(text), reason);
}

bool names_standard_stream(const char* name, StandardStream& stream) { return standard_stream_at(name, stream); }

bool save_file_whole(const char* name, const std::string& text, std::string& reason) {
    return save_file(name, text, reason) == Saved::yes;
}
