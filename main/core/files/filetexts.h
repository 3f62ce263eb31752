#pragma once
// The texts of the file services, the AES component and the encryption step. Each is kept character for
// character, spellings and double blanks included; the tests compare against these constants.

namespace orvex::text {

inline constexpr char kEncSuffix[] = ".enc";
inline constexpr char kAesAlgorithm[] = "aes";
inline constexpr char kAesMode[] = "ecb";
inline constexpr int kAesKeyLength = 256;
inline constexpr char kAesEncoding[] = "ascii";

// Panel 1 and the run log
inline constexpr char kEncryptEncryptingFile[] = " Encrypting file ";
inline constexpr char kEncryptExistsPanelEnd[] = " already exists in the folder!.";
inline constexpr char kEncryptMovingOriginalFile[] = " Moving orginal file ";
inline constexpr char kEncryptLogEncrypting[] = "Encrypting:  ";
inline constexpr char kEncryptLogFailed[] = " - FAILED: ";
inline constexpr char kEncryptLogEncrypted[] = "Encryped:  ";
inline constexpr char kEncryptLogSuccessful[] = " - Sucessful: ";
// The end of the "Encryped:" line of a file whose output went in beside another file's output of
// this pass: "saved as <stamped name>.enc; <name>.enc" and this.
inline constexpr char kEncryptSavedAs[] = "saved as ";
inline constexpr char kEncryptHoldsEarlierFile[] = " holds another file of that name, encrypted earlier in this pass.";
// "File <path> did not move to done folder!"
inline constexpr char kEncryptFilePrefix[] = "File ";
inline constexpr char kEncryptDidNotMoveToDone[] = " did not move to done folder!";
// "File <path> File exists rename file to <name>": the file went in under another name, or an earlier file
// of the done folder moved aside to it. The scan pass ends "File <path>" with texts of its own too.
inline constexpr char kFilePrefix[] = "File ";
inline constexpr char kFileExistsRenameTo[] = " File exists rename file to ";

// The two overwrite questions
inline constexpr char kEncryptOverwriteTitle[] = "Overwrite Files";
inline constexpr char kEncryptTheOriginalFile[] = " The orginal file  ";
inline constexpr char kEncryptExistsInFolder[] = " already exists in the folder ";
inline constexpr char kEncryptOverwriteQuestion[] = "Do you want to overwrite this file?";
inline constexpr char kEncryptIfNoMovedTo[] = "If No Files will be moved to the folder ";
inline constexpr char kEncryptQuestionEnd[] = " !";

// Reasons given in a FAILED line by the encryption step itself
inline constexpr char kEncryptOutputIsTheFile[] = "The output file is the file itself.";
inline constexpr char kEncryptDoneIsTheFile[] = "The file in the done folder is the file itself.";
inline constexpr char kEncryptChangedWentBack[] =
    "The file changed before its move into the done folder; it went back to ";
inline constexpr char kEncryptForNextPass[] = " for the next pass.";
inline constexpr char kEncryptChangedCouldNotGoBack[] =
    "The file changed before its move into the done folder and could not go back: ";
inline constexpr char kEncryptStaysInDoneAs[] = " It stays in the done folder as ";
// Logged, then the output's path, when a file that could not move into the done folder stays in the source
// folder and the output made for it in the pass goes again.
inline constexpr char kEncryptOutputRemovedAgain[] =
    "The file stays in the source folder; its output made in this pass was removed again: ";
// Logged at start-up for each folder that held some, then the folder, ": " and how many.
inline constexpr char kLeftoverTemporariesRemoved[] = "Leftover temporary files removed from ";
// Logged at start-up when the record of temporaries was something that could not serve as one (a folder, a
// FIFO, a link): where it was moved aside, or the record's path, ": " and why it could not be.
inline constexpr char kTemporaryRecordMovedAside[] =
    "The record of temporary files was not a file of the user's own and was moved aside to ";
inline constexpr char kTemporaryRecordNotMovedAside[] =
    "The record of temporary files is not a file of the user's own and could not be moved aside: ";

// The AES component's error texts (never carry key material)
inline constexpr char kAesErrAlgorithm[] = "The cipher algorithm is not supported; only \"aes\" is.";
inline constexpr char kAesErrMode[] = "The cipher mode is not supported; only \"ecb\" is.";
inline constexpr char kAesErrKeyLength[] = "The key length is not supported; only 256 bits is.";
inline constexpr char kAesErrEncoding[] = "The text encoding is not supported; only \"ascii\" is.";
inline constexpr char kAesErrNoKey[] = "No key has been set.";
inline constexpr char kAesErrEmptyKey[] = "The key is empty.";
inline constexpr char kAesErrKeyNotAscii[] = "The key contains a character outside ASCII.";
inline constexpr char kAesErrKeyNul[] = "The key contains a NUL character.";
inline constexpr char kAesErrIvNotAscii[] = "The IV contains a character outside ASCII.";
inline constexpr char kAesErrSourceOpen[] = "The source file cannot be opened: ";
inline constexpr char kAesErrSourceNotRegular[] = "The source is not a regular file.";
inline constexpr char kAesErrSourceRead[] = "The source file cannot be read: ";
inline constexpr char kAesErrSourceChanged[] = "The file changed while it was being encrypted.";
inline constexpr char kAesErrTargetName[] = "The output name is too long for the file system.";
inline constexpr char kAesErrTargetIsSource[] = "The output file is the source file.";
inline constexpr char kAesErrTargetWrite[] = "The output file cannot be written: ";
inline constexpr char kAesErrTargetExists[] = "The output file already exists.";
inline constexpr char kAesErrRandom[] = "No random salt could be made.";
inline constexpr char kAesErrCipher[] = "The cipher failed.";

} // namespace orvex::text
