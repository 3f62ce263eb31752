// The C interface: handles that own a reference to an object, and one function per member.

#include <duplix/Duplix.h>
#include <duplix/duplix_c.h>

#include <comlite/errorinfo.h>
#include <comlite/variant.h>

#include <cstdlib>
#include <cstring>
#include <new>

// Each handle holds its own shared reference, so duplix_release drops only this handle's share of
// the object.
struct duplix {
    std::shared_ptr<duplixor::Duplix> object;
};

struct duplix_error {
    std::shared_ptr<duplixor::DuplixError> error;
};

namespace {

// Strings for C callers are malloc'd copies that the caller frees with duplix_free_string. A
// failed allocation returns null.
char* copyOf(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// A null C string is passed on as empty text.
std::string textOf(const char* text) {
    return text ? text : "";
}

// Forwards each event to the matching callback of a copied duplix_sink, passing the sink's context
// first. Callbacks left null are skipped.
class CSink final : public duplixor::DuplixEvents {
public:
    explicit CSink(const duplix_sink& sink) : sink_(sink) {}

    void BlockWritten(const std::string& file, const std::string& target, int32_t bytes) override {
        if (sink_.block_written)
            sink_.block_written(sink_.context, file.c_str(), target.c_str(), bytes);
    }
    void BlockRead(const std::string& file, const std::string& target, int32_t bytes) override {
        if (sink_.block_read)
            sink_.block_read(sink_.context, file.c_str(), target.c_str(), bytes);
    }
    void FinishedCopying(const std::string& file, const std::string& target, bool& success, int32_t& size,
                         int32_t written) override {
        if (!sink_.finished_copying)
            return;
        // success goes through an int the callback may change. size is passed by address, so the
        // callback writes straight into the caller's value.
        int ok = success ? 1 : 0;
        sink_.finished_copying(sink_.context, file.c_str(), target.c_str(), &ok, &size, written);
        success = ok != 0;
    }
    void CopyCancelled(const std::string& file) override {
        if (sink_.copy_cancelled)
            sink_.copy_cancelled(sink_.context, file.c_str());
    }

private:
    duplix_sink sink_;
};

} // namespace

extern "C" {

duplix* duplix_create(void) {
    // nothrow new returns null on allocation failure, so no exception crosses the C boundary.
    return new (std::nothrow) duplix{duplixor::Duplix::create()};
}

void duplix_release(duplix* object) {
    delete object;
}

void duplix_free_string(char* text) {
    std::free(text);
}

duplix_error* duplix_get_error(duplix* object) {
    // The error comes back in a new handle of its own, which the caller releases with
    // duplix_error_release.
    return new (std::nothrow) duplix_error{object->object->DuplixError()};
}

int duplix_cancelled_copy(duplix* object) {
    return object->object->CancelledCopy();
}

int duplix_get_use_gui(duplix* object) {
    return object->object->UseGUI();
}

void duplix_set_use_gui(duplix* object, int use_gui) {
    object->object->UseGUI(use_gui != 0);
}

char* duplix_current_duplixing(duplix* object) {
    return copyOf(object->object->CurrentDuplixing());
}

char* duplix_get_source_file_name(duplix* object, int16_t index) {
    return copyOf(object->object->GetSourceFileName(index));
}

char* duplix_get_target_file_name(duplix* object, int16_t index) {
    return copyOf(object->object->GetTargetFileName(index));
}

int16_t duplix_file_count(duplix* object) {
    return object->object->FileCount();
}

int duplix_cancel_copying(duplix* object) {
    return object->object->CancelCopying();
}

int duplix_resume_copying(duplix* object) {
    return object->object->ResumeCopying();
}

int duplix_copy_file(duplix* object, const char* file_name, const char* target_file_name, int overwrite_existing,
                     int first_file, int last_file) {
    return object->object->CopyFile(textOf(file_name), textOf(target_file_name), overwrite_existing != 0,
                                    first_file != 0, last_file != 0);
}

int duplix_clear_all_files(duplix* object) {
    return object->object->ClearAllFiles();
}

int duplix_remove_file(duplix* object, const char* file_ref) {
    // Both C entry points reach the same RemoveFile, one with a string Variant and the other with
    // an index Variant.
    return object->object->RemoveFile(comlite::Variant(textOf(file_ref)));
}

int duplix_remove_file_at(duplix* object, int16_t index) {
    return object->object->RemoveFile(comlite::Variant(index));
}

int16_t duplix_add_file_to_copy(duplix* object, const char* file_name, const char* target_file_name) {
    return object->object->AddFileToCopy(textOf(file_name), textOf(target_file_name));
}

int duplix_copy_all_files(duplix* object, int overwrite_existing) {
    return object->object->CopyAllFiles(overwrite_existing != 0);
}

int duplix_close_down(duplix* object) {
    return object->object->CloseDown();
}

uint32_t duplix_advise(duplix* object, const duplix_sink* sink) {
    // The sink struct is copied into the CSink, so the caller's struct need not outlive this call.
    // A null sink gives cookie 0.
    return sink ? object->object->Advise(std::make_shared<CSink>(*sink)) : 0;
}

void duplix_unadvise(duplix* object, uint32_t cookie) {
    object->object->Unadvise(cookie);
}

void duplix_error_release(duplix_error* error) {
    delete error;
}

int32_t duplix_error_type(duplix_error* error) {
    return error->error->ErrorType();
}

char* duplix_error_description(duplix_error* error) {
    return copyOf(error->error->Description());
}

int32_t duplix_error_help_context_id(duplix_error* error) {
    return error->error->HelpContextID();
}

char* duplix_error_help_file(duplix_error* error) {
    return copyOf(error->error->HelpFile());
}

int32_t duplix_error_number(duplix_error* error) {
    return error->error->Number();
}

char* duplix_error_source(duplix_error* error) {
    return copyOf(error->error->Source());
}

void duplix_error_set_type(duplix_error* error, int32_t type) {
    error->error->ErrorType(static_cast<duplixor::ERROR_TYPE_CONSTANTS>(type));
}

int duplix_error_clear(duplix_error* error) {
    return error->error->Clear();
}

// RaiseCurrent reports through an AutomationError exception. It is caught here, copied into
// raised, and 1 is returned, while 0 means nothing was thrown. The three strings in raised are the
// caller's to free with duplix_free_string.
int duplix_error_raise_current(duplix_error* error, duplix_raised_error* raised) {
    try {
        error->error->RaiseCurrent();
    } catch (const comlite::AutomationError& e) {
        *raised = {e.number(), copyOf(e.source()), copyOf(e.description()), copyOf(e.helpFile()), e.helpContext()};
        return 1;
    }
    return 0;
}

} // extern "C"
