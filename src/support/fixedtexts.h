#pragma once
// The program's fixed texts, held only in their encoded form. Decode with
// DecodeText at every use and drop the result when done.

namespace vantorel {

extern const char* const ProductName;
extern const char* const ProductTitle;
extern const char* const InfoText1;
extern const char* const InfoText2;
// The settings key path is SettingsKeyBase followed directly by SettingsKeyName.
extern const char* const SettingsKeyBase;
extern const char* const SettingsKeyName;
// Also used as a file name for the instance lock.
extern const char* const InstanceMutexName;
// Web addresses; each begins with "http://".
extern const char* const MakerSiteAddress;
extern const char* const HomePageAddress;
extern const char* const DonatePageAddress;
extern const char* const ContactPageAddress;  // without query
// Query keys of the contact address, each placed directly before its value.
extern const char* const ContactNameKey;
extern const char* const ContactIdKey;
extern const char* const MachineIdPrefix;

}  // namespace vantorel
