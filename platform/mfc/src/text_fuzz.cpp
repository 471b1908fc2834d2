// Outside text the library takes in: UTF-8 (the host's arguments) into CString, and
// command-line parameters of both character forms.
#include <afxwin.h>

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CString wide(bytes.c_str(), static_cast<int>(bytes.size()));
    for (int i = 0; i < wide.GetLength(); ++i)
        if (wide[i] >= 0xD800 && wide[i] <= 0xDFFF) {
            // Surrogates only ever come in proper pairs.
            const bool high = wide[i] <= 0xDBFF && i + 1 < wide.GetLength() &&
                              wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
            if (!high) __builtin_trap();
            ++i;
        }
    CString upper(wide);
    upper.MakeUpper();
    // Case mapping keeps the length and compares equal without case.
    if (upper.GetLength() != wide.GetLength() || upper.CompareNoCase(wide) != 0) __builtin_trap();
    CCommandLineInfo info;
    const bool flag = !bytes.empty() && (bytes[0] == '/' || bytes[0] == '-');
    info.ParseParam(bytes.c_str() + (flag ? 1 : 0), flag, TRUE);
    info.ParseParam(static_cast<LPCTSTR>(wide), FALSE, TRUE);
    CString replaced(wide);
    replaced.Replace(wide.Left(2), wide.Mid(1));
    return 0;
}
