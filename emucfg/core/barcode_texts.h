#pragma once
// The string-table ids of the barcode page and its dialogs. A list is a run of ids from
// its first one.
#include <map>
#include <string>

namespace emucfg::text {

enum BarcodeText : int {
    // The barcode page
    ReaderType = 6000,
    BarcodeReader = 6001,
    ReaderSettings = 6002,
    BarcodeParameters = 6003,
    AimDuration = 6004,
    Sec = 6005,
    RfidReader = 6006,
    More = 6007,
    ResetToDefault = 6008,
    RfidButton = 6009,
    AdvancedButton = 6010,
    ScanMode = 6011,
    ReadRedundancy = 6012,
    TimeOut = 6013,
    LedIllumination = 6014,
    AimerPattern = 6015,
    // The page's lists
    ReaderKinds = 6020, // 3 entries
    ScanModes = 6023, // 9 entries
    Redundancies = 6032, // 4 entries
    Leds = 6036, // 4 entries
    Aimer = 6040, // 2 entries
    ListA = 6042, // 26 entries
    ListB = 6068, // 27 entries
    // The symbology dialogs' captions
    Code39Params = 6200,
    ItalyPharmaParams = 6201,
    FrenchPharmaParams = 6202,
    CodabarParams = 6203,
    PlesseyParams = 6204,
    UpceParams = 6205,
    Ean8Params = 6206,
    Ean13Params = 6207,
    TelepenParams = 6208,
    Rss14Params = 6209,
    Rss14LimitedParams = 6210,
    Rss14ExpandedParams = 6211,
    Ean128Params = 6212,
    UpcaParams = 6213,
    Upce1Params = 6214,
    PostalParams = 6215,
    Industrial25Params = 6216,
    Interleave25Params = 6217,
    Matrix25Params = 6218,
    MsiParams = 6219,
    Code93Params = 6220,
    Code11Params = 6221,
    // Their controls
    TransmitStartStop = 6240,
    VerifyChecksum = 6241,
    TransmitChecksum = 6242,
    Code39FullAscii = 6243,
    ConvertToUkPlessey = 6244,
    ConvertToUpca = 6245,
    TransmitSystemNumber = 6246,
    ConvertToEan13 = 6247,
    IsbnConversion = 6248,
    IssnConversion = 6249,
    TransmitUpcaSystemNumber = 6250,
    TransmitUpcaChecksum = 6251,
    ConvertUpcaToEan13 = 6252,
    TransmitCodeId = 6253,
    TransmitApplicationId = 6254,
    TransmitCheckDigit = 6255,
    ReadUccCoupon = 6256,
    ConvertUpceToUpca = 6257,
    ConvertUpce1ToUpca = 6258,
    ConvertEan8ToEan13 = 6259,
    ConvertRss = 6260,
    NotisEditing = 6261,
    ConvertI25ToEan13 = 6262,
    CheckAlgorithm = 6263,
    MinLen = 6264,
    MaxLen = 6265,
    Length1 = 6266,
    Length2 = 6267,
    FixedLength1 = 6268,
    FixedLength2 = 6269,
    MaxLength = 6270,
    MinLength = 6271,
    StartStopSelection = 6272,
    ChecksumVerification = 6273,
    ChecksumTransmission = 6274,
    Length = 6275,
    Ok = 6276,
    Cancel = 6277,
    // Their lists
    PostalCodes = 6300, // 8 entries
    CodabarPairs = 6308, // 5 entries
    TelepenFormats = 6313, // 2 entries
    Preambles = 6315, // 3 entries
    Supplementals = 6318, // 3 entries
    LengthOptions = 6321, // 4 entries
    I25Verify = 6325, // 3 entries
    CheckDigits = 6328, // 2 entries
    Algorithms = 6330, // 2 entries
    StartStops = 6332, // 3 entries
    MsiVerifications = 6335, // 3 entries
    MsiTransmissions = 6338, // 3 entries
    LengthModes = 6341, // 2 entries
    // The RFID dialog
    RfidParams = 6400,
    ReadUid = 6401,
    ReadData = 6402,
    UseDelimiter = 6403,
    Start = 6404,
    MaxLen2 = 6405,
    RereadDelay = 6406,
    WorkingMode = 6407,
    Toggle = 6408,
    Hybrid = 6409,
    ReadingMode = 6410,
    Trigger = 6411,
    Continuous = 6412,
    Control = 6413,
    AlwaysEnable = 6414,
    ByCommand = 6415,
    SwitchKey = 6416,
    // The advanced dialog
    AdvancedParams = 6430,
    CheckLeadingCode = 6431,
    ReadPartialCode = 6432,
    StartPosition = 6433,
    MaximumLength = 6434,
    AddPrefixCode = 6435,
    AddSuffixCode = 6436,
    Scanner = 6437,
    AlwaysEnableAfterLogin = 6438,
    ControlledByCommand = 6439,
    BeeperSequence = 6440,
    Vibrator = 6441,
    Alarm = 6442,
    Data = 6443,
    CheckCodeLength = 6444,
    AutoEnter = 6445,
    ScanEnable = 6446,
    ScanDisable = 6447,
    ScanAutoEnter = 6448,
    CharReplace = 6449,
    BuzzerByCommand = 6450,
    BeepSequence = 6451,
    GoodCommand = 6452,
    BadCommand = 6453,
    Command = 6454,
};

// Adds the barcode page's texts of an edition to a string table.
void AddBarcodeTexts(std::map<int, std::string>& table, bool vt);

} // namespace emucfg::text
