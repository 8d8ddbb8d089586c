// Descriptors of the general-purpose programming languages. Word lists are scanned in order and
// the first entry that matches wins; an entry that cannot form one identifier under its
// descriptor's character rules never matches.
#include "text_editor_core/sintaxis.hpp"

namespace text_editor_core::sintaxis {

using W = std::u32string_view;

// The word lists are packed by hand rather than one column per word.
// clang-format off
// JS, TS.
constexpr W kJsKeywords[] = {
    U"as", U"async", U"await", U"break", U"case", U"catch", U"class", U"const", U"continue",
    U"debugger", U"default", U"delete", U"do", U"else", U"enum", U"export", U"extends", U"finally",
    U"for", U"function", U"from", U"if", U"implements", U"import", U"in", U"instanceof",
    U"interface", U"let", U"new", U"of", U"private", U"protected", U"public", U"readonly",
    U"return", U"static", U"super", U"switch", U"this", U"throw", U"try", U"type", U"typeof",
    U"var", U"void", U"while", U"yield"};
// The lower-case names are type words of TypeScript; the capitalised ones are built-in objects of
// JavaScript. JSON and Math are namespaces rather than types but share the class.
constexpr W kJsTypes[] = {
    U"any", U"bigint", U"boolean", U"never", U"number", U"object", U"string", U"symbol", U"unknown",
    U"Array", U"Promise", U"Map", U"Set", U"Date", U"RegExp", U"JSON", U"Math"};
// undefined, NaN and Infinity are global properties in JavaScript, not literals, but are read as
// constants.
constexpr W kJsConstants[] = {U"true", U"false", U"null", U"undefined", U"NaN", U"Infinity"};
constexpr W kJsLineComments[] = {U"//"};
// constinit makes the compiler refuse a descriptor that would need code at start-up, so it can be
// used from another file's static initialiser. Designated initialisers have to follow the member
// order of LexerSpec, and a member left out takes its default. One list serves both languages, so
// a plain JavaScript variable named type or readonly has a keyword entry too.
constinit const LexerSpec JS = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kJsKeywords,
    .types = kJsTypes,
    .constants = kJsConstants,
    .line_comments = kJsLineComments,
    .quotes = U"\"'`",
    .ident_start_extra = U"$",
    .sigils = U"@",
    .capitalized_types = true,
};

// Go: reserved words of the Go specification; its predeclared types without the constraint
// `comparable`.
constexpr W kGoKeywords[] = {
    U"break", U"case", U"chan", U"const", U"continue", U"default", U"defer", U"else",
    U"fallthrough", U"for", U"func", U"go", U"goto", U"if", U"import", U"interface", U"map",
    U"package", U"range", U"return", U"select", U"struct", U"switch", U"type", U"var"};
// any, byte and rune are aliases, of interface{}, uint8 and int32, but are written as types. int
// stands before int8 and int16, so entries have to be compared with the whole word; a prefix match
// would stop at int.
constexpr W kGoTypes[] = {
    U"any", U"bool", U"byte", U"complex64", U"complex128", U"error", U"float32", U"float64", U"int",
    U"int8", U"int16", U"int32", U"int64", U"rune", U"string", U"uint", U"uint8", U"uint16",
    U"uint32", U"uint64", U"uintptr"};
// iota counts the specifications within a const block. Like true, false and nil it is predeclared
// rather than reserved.
constexpr W kGoConstants[] = {U"true", U"false", U"nil", U"iota"};
constexpr W kGoLineComments[] = {U"//"};
// The back quote opens Go's raw strings, which may span lines. A capital first letter marks an
// exported name in Go, whatever it names, so capitalized_types is left unset.
constinit const LexerSpec GO = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kGoKeywords,
    .types = kGoTypes,
    .constants = kGoConstants,
    .line_comments = kGoLineComments,
    .quotes = U"\"'`",
};

// C, C++.
constexpr W kCKeywords[] = {
    U"auto", U"break", U"case", U"catch", U"class", U"const", U"constexpr", U"continue", U"default",
    U"delete", U"do", U"else", U"enum", U"explicit", U"extern", U"for", U"friend", U"goto", U"if",
    U"inline", U"namespace", U"new", U"operator", U"private", U"protected", U"public", U"register",
    U"return", U"sizeof", U"static", U"struct", U"switch", U"template", U"this", U"throw", U"try",
    U"typedef", U"typename", U"union", U"using", U"virtual", U"volatile", U"while"};
// size_t and the fixed-width names are library typedefs rather than words of the language; their
// entries stand beside the built-in ones so that declarations look alike.
constexpr W kCTypes[] = {
    U"bool", U"char", U"double", U"float", U"int", U"long", U"short", U"signed", U"size_t",
    U"unsigned", U"void", U"wchar_t", U"int8_t", U"int16_t", U"int32_t", U"int64_t", U"uint8_t",
    U"uint16_t", U"uint32_t", U"uint64_t"};
// NULL is a library macro and nullptr a literal; code for the two languages writes one or the
// other, so both need an entry.
constexpr W kCConstants[] = {U"true", U"false", U"NULL", U"nullptr"};
constexpr W kCLineComments[] = {U"//"};
// The one descriptor here that sets hash_directives; in several other languages of this file "#"
// opens a comment instead. C and C++ share the lists, so a C variable named class or new has a
// keyword entry.
constinit const LexerSpec C = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kCKeywords,
    .types = kCTypes,
    .constants = kCConstants,
    .line_comments = kCLineComments,
    .quotes = U"\"'",
    .hash_directives = true,
};

// Java, Kotlin.
constexpr W kJavaKeywords[] = {
    U"abstract", U"as", U"break", U"case", U"catch", U"class", U"companion", U"const", U"continue",
    U"data", U"default", U"do", U"else", U"enum", U"extends", U"final", U"finally", U"for", U"fun",
    U"if", U"implements", U"import", U"in", U"instanceof", U"interface", U"internal", U"is",
    U"lateinit", U"native", U"new", U"object", U"open", U"override", U"package", U"private",
    U"protected", U"public", U"return", U"sealed", U"static", U"super", U"suspend", U"switch",
    U"synchronized", U"this", U"throw", U"throws", U"try", U"val", U"var", U"when", U"while"};
// Java's primitives are lower case and Kotlin's types are capitalised, so int and Int both need an
// entry; Unit and Any are Kotlin's.
constexpr W kJavaTypes[] = {
    U"boolean", U"byte", U"char", U"double", U"float", U"int", U"long", U"short", U"void",
    U"Boolean", U"Byte", U"Char", U"Double", U"Float", U"Int", U"Long", U"Short", U"String",
    U"Unit", U"Any", U"List", U"Map", U"Set"};
// it is Kotlin's implicit name for a lambda's single parameter. A Java variable of that name meets
// the same entry, as the list serves both languages.
constexpr W kJavaConstants[] = {U"true", U"false", U"null", U"this", U"it"};
constexpr W kJavaLineComments[] = {U"//"};
// The sigil suits annotations such as @Override, which both languages write with "@". Words of one
// language are listed for the other as well: a Java field named val or data meets a keyword entry.
constinit const LexerSpec JAVA = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kJavaKeywords,
    .types = kJavaTypes,
    .constants = kJavaConstants,
    .line_comments = kJavaLineComments,
    .quotes = U"\"'",
    .sigils = U"@",
    .capitalized_types = true,
};

// Ruby: Ruby's reserved words less the constants and BEGIN, END, __ENCODING__; common core classes.
constexpr W kRubyKeywords[] = {
    U"__LINE__", U"alias", U"and", U"begin", U"break", U"case", U"class", U"def", U"defined?",
    U"do", U"else", U"elsif", U"end", U"ensure", U"for", U"if", U"in", U"module", U"next", U"not",
    U"or", U"redo", U"rescue", U"retry", U"return", U"self", U"super", U"then", U"undef", U"unless",
    U"until", U"when", U"while", U"yield"};
// In Ruby a class name has to begin with a capital, as these do, and so does a class defined by
// the user, which makes capitalized_types fit the language.
constexpr W kRubyTypes[] = {
    U"Array", U"Hash", U"String", U"Integer", U"Float", U"Symbol", U"Range", U"Proc"};
// __FILE__ is listed here and __LINE__ among the keywords, so the two are classed differently.
constexpr W kRubyConstants[] = {U"true", U"false", U"nil", U"__FILE__"};
constexpr W kRubyLineComments[] = {U"#"};
// "?" and "!" may end a Ruby method name, as in empty? and save!; without "?" in ident_body_extra
// the keyword defined? could not match. "@" and "$" begin instance and global variables, such as
// @name and $stdout. No block comment is given, so "#" is the sole comment opener.
constinit const LexerSpec RUBY = {
    .keywords = kRubyKeywords,
    .types = kRubyTypes,
    .constants = kRubyConstants,
    .line_comments = kRubyLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"?!",
    .ident_start_extra = U"@$",
    .capitalized_types = true,
};

// PHP: PHP's keywords less the alternative-syntax end words, __halt_compiler, die, eval, declare,
// goto, insteadof, xor, clone and list; its built-in types.
constexpr W kPhpKeywords[] = {
    U"abstract", U"and", U"as", U"break", U"case", U"catch", U"class", U"const", U"continue",
    U"default", U"do", U"echo", U"else", U"elseif", U"empty", U"enum", U"exit", U"extends",
    U"final", U"finally", U"fn", U"for", U"foreach", U"function", U"global", U"if", U"implements",
    U"include", U"include_once", U"instanceof", U"interface", U"isset", U"match", U"namespace",
    U"new", U"or", U"print", U"private", U"protected", U"public", U"readonly", U"require",
    U"require_once", U"return", U"static", U"switch", U"throw", U"trait", U"try", U"unset", U"use",
    U"var", U"while", U"yield"};
constexpr W kPhpTypes[] = {
    U"int", U"float", U"bool", U"string", U"array", U"object", U"callable", U"iterable", U"void",
    U"mixed"};
// $this can match because "$" is among the characters that may begin an identifier below. PHP
// ignores the case of the literals, so their lower-case and upper-case spellings are both listed.
constexpr W kPhpConstants[] = {U"true", U"false", U"null", U"TRUE", U"FALSE", U"NULL", U"$this"};
// Two openers, as PHP takes both; the other descriptors in this file name one or none.
constexpr W kPhpLineComments[] = {U"//", U"#"};
// With "$" in ident_start_extra a variable such as $total is one word, so a variable named $class
// does not meet the keyword class. "@" is PHP's error-suppression operator.
constinit const LexerSpec PHP = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kPhpKeywords,
    .types = kPhpTypes,
    .constants = kPhpConstants,
    .line_comments = kPhpLineComments,
    .quotes = U"\"'",
    .ident_start_extra = U"$",
    .sigils = U"@",
    .capitalized_types = true,
};

// Swift: Swift's declaration, statement and expression keywords less precedencegroup, operator,
// rethrows, inout and fallthrough; Any, Self and the standard library's most used types.
constexpr W kSwiftKeywords[] = {
    U"associatedtype", U"class", U"deinit", U"enum", U"extension", U"fileprivate", U"func",
    U"import", U"init", U"internal", U"let", U"open", U"private", U"protocol", U"public", U"static",
    U"struct", U"subscript", U"typealias", U"var", U"break", U"case", U"catch", U"continue",
    U"default", U"defer", U"do", U"else", U"for", U"guard", U"if", U"in", U"repeat", U"return",
    U"throw", U"switch", U"where", U"while", U"as", U"await", U"is", U"self", U"super", U"throws",
    U"try"};
// Self, the enclosing type, differs from the keyword self by case alone, so comparison has to
// respect case.
constexpr W kSwiftTypes[] = {
    U"Any", U"Self", U"Int", U"UInt", U"Double", U"Float", U"Bool", U"String", U"Character",
    U"Array", U"Dictionary"};
constexpr W kSwiftConstants[] = {U"true", U"false", U"nil"};
constexpr W kSwiftLineComments[] = {U"//"};
// "@" introduces attributes such as @escaping and @main. Swift types are capitalised by
// convention, which makes capitalized_types fit the language.
constinit const LexerSpec SWIFT = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kSwiftKeywords,
    .types = kSwiftTypes,
    .constants = kSwiftConstants,
    .line_comments = kSwiftLineComments,
    .quotes = U"\"'",
    .sigils = U"@",
    .capitalized_types = true,
};

// Lua: Lua 5.4's reserved words less the constants; the standard library's tables.
constexpr W kLuaKeywords[] = {
    U"and", U"break", U"do", U"else", U"elseif", U"end", U"for", U"function", U"goto", U"if", U"in",
    U"local", U"not", U"or", U"repeat", U"return", U"then", U"until", U"while"};
// These are library tables, not types: the slot serves for the first word of calls such as
// string.format and table.insert.
constexpr W kLuaTypes[] = {U"string", U"table", U"math", U"io", U"os", U"coroutine", U"utf8"};
// self is not reserved; it is the hidden parameter that a function declared with a colon receives.
constexpr W kLuaConstants[] = {U"true", U"false", U"nil", U"self"};
constexpr W kLuaLineComments[] = {U"--"};
// The block opener "--[[" begins with the line opener "--", so the block form has to be tried
// first; otherwise a long comment would end with its first line.
constinit const LexerSpec LUA = {
    .block_comment = BlockComment{U"--[[", U"]]"},
    .keywords = kLuaKeywords,
    .types = kLuaTypes,
    .constants = kLuaConstants,
    .line_comments = kLuaLineComments,
    .quotes = U"\"'",
};

// Zig: Zig's keywords less the sixteen rarely written; its primitive types without the C ones.
constexpr W kZigKeywords[] = {
    U"align", U"and", U"anytype", U"break", U"catch", U"comptime", U"const", U"continue", U"defer",
    U"else", U"enum", U"errdefer", U"error", U"export", U"extern", U"fn", U"for", U"if", U"inline",
    U"opaque", U"or", U"orelse", U"packed", U"pub", U"return", U"struct", U"switch", U"test",
    U"try", U"union", U"unreachable", U"var", U"while"};
// Zig allows integers of other bit widths too, such as u7; the list holds the usual ones. type and
// anyerror belong here because they stand where a type does.
constexpr W kZigTypes[] = {
    U"i8", U"u8", U"i16", U"u16", U"i32", U"u32", U"i64", U"u64", U"i128", U"u128", U"isize",
    U"usize", U"f16", U"f32", U"f64", U"f128", U"bool", U"void", U"noreturn", U"type", U"anyerror"};
// undefined leaves memory uninitialised; it is not a value to compare with, but it is written
// where a constant would be.
constexpr W kZigConstants[] = {U"true", U"false", U"null", U"undefined"};
constexpr W kZigLineComments[] = {U"//"};
// Zig has no block comments, so block_comment is left out and a comment ends with its line. "//"
// also covers the documentation forms "///" and "//!", which begin with it.
constinit const LexerSpec ZIG = {
    .keywords = kZigKeywords,
    .types = kZigTypes,
    .constants = kZigConstants,
    .line_comments = kZigLineComments,
    .quotes = U"\"'",
    .capitalized_types = true,
};

// Haskell: Haskell 2010's reserved identifiers less "_"; the Prelude's common types.
constexpr W kHaskellKeywords[] = {
    U"case", U"class", U"data", U"default", U"deriving", U"do", U"else", U"foreign", U"if",
    U"import", U"in", U"infix", U"infixl", U"infixr", U"instance", U"let", U"module", U"newtype",
    U"of", U"then", U"type", U"where"};
constexpr W kHaskellTypes[] = {
    U"Int", U"Integer", U"Float", U"Double", U"Bool", U"Char", U"String", U"Maybe", U"Either",
    U"IO"};
// Data constructors, not reserved words. Type names begin with a capital too, so these entries are
// what sets the four apart from types.
constexpr W kHaskellConstants[] = {U"True", U"False", U"Nothing", U"Just"};
constexpr W kHaskellLineComments[] = {U"--"};
// The prime is both a quote and, through ident_body_extra, part of a name: foldl' is one word, and
// its prime must not open a character literal. "{-" shares no prefix with "--", so the order in
// which the two comment forms are tried does not matter.
constinit const LexerSpec HASKELL = {
    .block_comment = BlockComment{U"{-", U"-}"},
    .keywords = kHaskellKeywords,
    .types = kHaskellTypes,
    .constants = kHaskellConstants,
    .line_comments = kHaskellLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"'",
    .capitalized_types = true,
};

// Rhai: Rhai's statement keywords; the names type_of gives.
constexpr W kRhaiKeywords[] = {
    U"let", U"const", U"if", U"else", U"switch", U"do", U"while", U"loop", U"for", U"in",
    U"continue", U"break", U"return", U"throw", U"try", U"catch", U"import", U"export", U"as",
    U"fn", U"this"};
constexpr W kRhaiTypes[] = {
    U"i64", U"f64", U"bool", U"char", U"string", U"array", U"map", U"timestamp"};
constexpr W kRhaiConstants[] = {U"true", U"false", U"()"};
constexpr W kRhaiLineComments[] = {U"//"};
// Variables carry no declared type in Rhai, so a capital letter says nothing about a name and
// capitalized_types stays unset.
constinit const LexerSpec RHAI = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kRhaiKeywords,
    .types = kRhaiTypes,
    .constants = kRhaiConstants,
    .line_comments = kRhaiLineComments,
    .quotes = U"\"'",
};

// C#: C#'s reserved keywords less the constants and built-in types, plus eleven contextual
// keywords; the built-in types.
constexpr W kCsharpKeywords[] = {
    U"abstract", U"as", U"base", U"break", U"case", U"catch", U"checked", U"class", U"const",
    U"continue", U"default", U"delegate", U"do", U"else", U"enum", U"event", U"explicit", U"extern",
    U"finally", U"fixed", U"for", U"foreach", U"goto", U"if", U"implicit", U"in", U"interface",
    U"internal", U"is", U"lock", U"namespace", U"new", U"operator", U"out", U"override", U"params",
    U"private", U"protected", U"public", U"readonly", U"ref", U"return", U"sealed", U"sizeof",
    U"stackalloc", U"static", U"struct", U"switch", U"this", U"throw", U"try", U"typeof",
    U"unchecked", U"unsafe", U"using", U"virtual", U"volatile", U"while", U"async", U"await",
    U"get", U"init", U"nameof", U"partial", U"record", U"set", U"var", U"where", U"yield"};
// string and object are aliases of the classes String and Object in the System namespace; the
// capitalised names have no entry of their own.
constexpr W kCsharpTypes[] = {
    U"bool", U"byte", U"char", U"decimal", U"double", U"float", U"int", U"long", U"object",
    U"sbyte", U"short", U"string", U"uint", U"ulong", U"ushort", U"void", U"nint", U"nuint"};
// value is contextual: inside a property setter it names the incoming value, elsewhere it is a
// free identifier. An entry carries no such context, so both uses are classed alike.
constexpr W kCsharpConstants[] = {U"true", U"false", U"null", U"value"};
constexpr W kCsharpLineComments[] = {U"//"};
// Contextual keywords such as get, set and record are legal variable names in C#, and a word list
// cannot tell the uses apart.
constinit const LexerSpec CSHARP = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kCsharpKeywords,
    .types = kCsharpTypes,
    .constants = kCsharpConstants,
    .line_comments = kCsharpLineComments,
    .quotes = U"\"'",
    .capitalized_types = true,
};

// Scala: Scala 3's keywords less the constants, plus this and the soft keywords using, extension,
// inline, opaque; the scala package's common types.
constexpr W kScalaKeywords[] = {
    U"abstract", U"case", U"catch", U"class", U"def", U"do", U"else", U"enum", U"export",
    U"extends", U"final", U"finally", U"for", U"given", U"if", U"implicit", U"import", U"lazy",
    U"match", U"new", U"object", U"override", U"package", U"private", U"protected", U"return",
    U"sealed", U"super", U"then", U"throw", U"trait", U"try", U"type", U"val", U"var", U"while",
    U"with", U"yield", U"this", U"using", U"extension", U"inline", U"opaque"};
// Nothing and Null are bottom types. Null differs from the literal null by case alone, and the two
// stand in different lists, so comparison has to respect case.
constexpr W kScalaTypes[] = {
    U"Int", U"Long", U"Short", U"Byte", U"Float", U"Double", U"Char", U"Boolean", U"Unit",
    U"String", U"Any", U"AnyRef", U"AnyVal", U"Nothing", U"Null", U"Option", U"List", U"Seq",
    U"Map", U"Set"};
// None, Some and Nil are library names for empty and filled values, not literals. They are
// capitalised like types, so they need entries here to be told apart.
constexpr W kScalaConstants[] = {U"true", U"false", U"null", U"None", U"Some", U"Nil"};
constexpr W kScalaLineComments[] = {U"//"};
// triple_quotes matters because a """ string may span lines and hold bare double quotes; read as
// ordinary quotes, the opener would pass for an empty string followed by the start of another.
constinit const LexerSpec SCALA = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kScalaKeywords,
    .types = kScalaTypes,
    .constants = kScalaConstants,
    .line_comments = kScalaLineComments,
    .quotes = U"\"'",
    .sigils = U"@",
    .triple_quotes = true,
    .capitalized_types = true,
};

// Dart: Dart's keywords less the constants, the types dynamic, void, Function, and base, sealed;
// dart:core's common types.
constexpr W kDartKeywords[] = {
    U"abstract", U"as", U"assert", U"async", U"await", U"break", U"case", U"catch", U"class",
    U"const", U"continue", U"covariant", U"default", U"deferred", U"do", U"else", U"enum",
    U"export", U"extends", U"extension", U"external", U"factory", U"final", U"finally", U"for",
    U"get", U"hide", U"if", U"implements", U"import", U"in", U"interface", U"is", U"late",
    U"library", U"mixin", U"new", U"of", U"on", U"operator", U"part", U"required", U"rethrow",
    U"return", U"set", U"show", U"static", U"super", U"switch", U"sync", U"this", U"throw", U"try",
    U"typedef", U"var", U"when", U"with", U"while", U"yield", U"type"};
// num is the common supertype of int and double. Function and dynamic are listed here, not among
// the keywords, as they stand where a type does.
constexpr W kDartTypes[] = {
    U"int", U"double", U"num", U"bool", U"String", U"List", U"Map", U"Set", U"Iterable", U"Future",
    U"Stream", U"Object", U"dynamic", U"void", U"Function"};
constexpr W kDartConstants[] = {U"true", U"false", U"null"};
constexpr W kDartLineComments[] = {U"//"};
// Dart has both ''' and """ for strings over several lines, and "@" for metadata such as
// @override. Words such as on, show and hide are special by position only, yet a variable of that
// name still meets a keyword entry.
constinit const LexerSpec DART = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kDartKeywords,
    .types = kDartTypes,
    .constants = kDartConstants,
    .line_comments = kDartLineComments,
    .quotes = U"\"'",
    .sigils = U"@",
    .triple_quotes = true,
    .capitalized_types = true,
};

// Nim: Nim's keywords less nil; its basic types.
constexpr W kNimKeywords[] = {
    U"addr", U"and", U"as", U"asm", U"bind", U"block", U"break", U"case", U"cast", U"concept",
    U"const", U"continue", U"converter", U"defer", U"discard", U"distinct", U"div", U"do", U"elif",
    U"else", U"end", U"enum", U"except", U"export", U"finally", U"for", U"from", U"func", U"if",
    U"import", U"in", U"include", U"interface", U"is", U"isnot", U"iterator", U"let", U"macro",
    U"method", U"mixin", U"mod", U"not", U"notin", U"object", U"of", U"or", U"out", U"proc", U"ptr",
    U"raise", U"ref", U"return", U"shl", U"shr", U"static", U"template", U"try", U"tuple", U"type",
    U"using", U"var", U"when", U"while", U"xor", U"yield"};
// seq, array and set are generic and take their parameters in brackets, as in seq[int]; the two
// words there match separately.
constexpr W kNimTypes[] = {
    U"int", U"int8", U"int16", U"int32", U"int64", U"uint", U"uint8", U"uint16", U"uint32",
    U"uint64", U"float", U"float32", U"float64", U"bool", U"char", U"string", U"cstring", U"seq",
    U"array", U"set", U"pointer"};
// result is the variable that a Nim routine with a return type holds implicitly; it is not
// reserved.
constexpr W kNimConstants[] = {U"true", U"false", U"nil", U"result"};
constexpr W kNimLineComments[] = {U"#"};
// "#[" begins with the line opener "#", so the block form has to be tried first; otherwise the
// second line of a comment would be coloured as code. """ opens Nim's long strings.
constinit const LexerSpec NIM = {
    .block_comment = BlockComment{U"#[", U"]#"},
    .keywords = kNimKeywords,
    .types = kNimTypes,
    .constants = kNimConstants,
    .line_comments = kNimLineComments,
    .quotes = U"\"'",
    .triple_quotes = true,
    .capitalized_types = true,
};

// Elixir: Elixir's reserved words less the constants, then Kernel's definition and control macros;
// the standard modules named after types.
constexpr W kElixirKeywords[] = {
    U"when", U"and", U"or", U"not", U"in", U"fn", U"do", U"end", U"catch", U"rescue", U"after",
    U"else", U"def", U"defp", U"defmodule", U"defmacro", U"defstruct", U"defprotocol", U"defimpl",
    U"defdelegate", U"defexception", U"case", U"cond", U"if", U"unless", U"with", U"for", U"try",
    U"receive", U"raise", U"throw", U"quote", U"unquote", U"import", U"require", U"alias", U"use"};
// Module names, as they begin calls such as String.length and Enum.map. Enum and Process offer
// functions and are not data types themselves.
constexpr W kElixirTypes[] = {
    U"Atom", U"Integer", U"Float", U"String", U"List", U"Map", U"Tuple", U"Keyword", U"Enum",
    U"Process"};
// These three are atoms in Elixir that may be written without the leading colon.
constexpr W kElixirConstants[] = {U"true", U"false", U"nil"};
constexpr W kElixirLineComments[] = {U"#"};
// "?" and "!" end names such as valid? and fetch!, "@" begins module attributes such as @doc, and
// triple quotes open heredocs, the usual form for documentation text. Elixir has no block comment,
// so none is given.
constinit const LexerSpec ELIXIR = {
    .keywords = kElixirKeywords,
    .types = kElixirTypes,
    .constants = kElixirConstants,
    .line_comments = kElixirLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"?!",
    .sigils = U"@",
    .triple_quotes = true,
    .capitalized_types = true,
};

// Erlang: Erlang's reserved words (without OTP 25's maybe); its built-in types.
constexpr W kErlangKeywords[] = {
    U"after", U"and", U"andalso", U"band", U"begin", U"bnot", U"bor", U"bsl", U"bsr", U"bxor",
    U"case", U"catch", U"cond", U"div", U"end", U"fun", U"if", U"let", U"not", U"of", U"or",
    U"orelse", U"receive", U"rem", U"try", U"when", U"xor"};
// In type specifications these are written with parentheses, as in integer(); the entry matches
// the word alone.
constexpr W kErlangTypes[] = {
    U"atom", U"binary", U"boolean", U"float", U"integer", U"list", U"map", U"pid", U"reference",
    U"tuple"};
// All five are atoms. true and false serve as the booleans, while ok, error and undefined are
// conventional results with no special standing in the syntax.
constexpr W kErlangConstants[] = {U"true", U"false", U"undefined", U"ok", U"error"};
constexpr W kErlangLineComments[] = {U"%"};
// Single quotes enclose atoms in Erlang and double ones strings. "%" is the language's only
// comment opener, so there is no block form.
constinit const LexerSpec ERLANG = {
    .keywords = kErlangKeywords,
    .types = kErlangTypes,
    .constants = kErlangConstants,
    .line_comments = kErlangLineComments,
    .quotes = U"\"'",
    .capitalized_types = true,
};

// R.
constexpr W kErreKeywords[] = {
    U"break", U"else", U"for", U"function", U"if", U"in", U"next", U"repeat", U"return", U"while",
    U"library", U"require", U"source", U"switch"};
// Names of vector types and classes that are also functions in R: numeric(3) builds a vector of
// three zeros.
constexpr W kErreTypes[] = {
    U"character", U"complex", U"double", U"integer", U"logical", U"numeric", U"raw", U"list",
    U"factor"};
// T and F are ordinary variables preset to TRUE and FALSE and can be reassigned; the other entries
// are reserved words.
constexpr W kErreConstants[] = {U"TRUE", U"FALSE", U"NULL", U"NA", U"Inf", U"NaN", U"T", U"F"};
constexpr W kErreLineComments[] = {U"#"};
// "." is an ordinary name character in R: with it in ident_body_extra data.frame and is.na are
// single words, and a variable named next.row does not meet the keyword next.
constinit const LexerSpec ERRE = {
    .keywords = kErreKeywords,
    .types = kErreTypes,
    .constants = kErreConstants,
    .line_comments = kErreLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U".",
};

// Perl.
constexpr W kPerlKeywords[] = {
    U"and", U"cmp", U"continue", U"do", U"else", U"elsif", U"eq", U"eval", U"exit", U"for",
    U"foreach", U"ge", U"gt", U"if", U"last", U"le", U"local", U"lt", U"my", U"ne", U"next", U"no",
    U"not", U"or", U"our", U"package", U"print", U"redo", U"ref", U"require", U"return", U"say",
    U"sub", U"unless", U"until", U"use", U"wantarray", U"while", U"qw", U"qq"};
// Built-in functions rather than types; the slot sets them apart from the keywords.
constexpr W kPerlTypes[] = {U"scalar", U"defined", U"undef", U"bless"};
// The STD names are file handles. __END__ and __DATA__ close the program text in Perl, and what
// follows them is data.
constexpr W kPerlConstants[] = {
    U"__PACKAGE__", U"__END__", U"__DATA__", U"STDIN", U"STDOUT", U"STDERR"};
constexpr W kPerlLineComments[] = {U"#"};
// "$", "@" and "%" begin scalars, arrays and hashes, so $count, @list and %map are single words,
// and $last does not meet the keyword last.
constinit const LexerSpec PERL = {
    .keywords = kPerlKeywords,
    .types = kPerlTypes,
    .constants = kPerlConstants,
    .line_comments = kPerlLineComments,
    .quotes = U"\"'",
    .ident_start_extra = U"$@%",
};

// Julia: Julia's keywords less the constants, with the words of abstract type, mutable struct and
// primitive type, and where, in; Core's common types.
constexpr W kJuliaKeywords[] = {
    U"baremodule", U"begin", U"break", U"catch", U"const", U"continue", U"do", U"else", U"elseif",
    U"end", U"export", U"finally", U"for", U"function", U"global", U"if", U"import", U"let",
    U"local", U"macro", U"module", U"quote", U"return", U"struct", U"try", U"using", U"while",
    U"abstract", U"mutable", U"primitive", U"type", U"where", U"in"};
// Int and UInt are aliases whose width follows the machine's word, so they stand beside the
// fixed-width names. Vector is an alias too, for a one-dimensional Array.
constexpr W kJuliaTypes[] = {
    U"Any", U"Bool", U"Char", U"String", U"Symbol", U"Int", U"Int8", U"Int16", U"Int32", U"Int64",
    U"Int128", U"UInt", U"UInt8", U"Float32", U"Float64", U"Number", U"Real", U"Vector", U"Array",
    U"Dict"};
// nothing and missing are distinct in Julia: the first stands for no value, the second for an
// unknown one. Inf and NaN are ordinary constants of type Float64.
constexpr W kJuliaConstants[] = {U"true", U"false", U"nothing", U"missing", U"Inf", U"NaN"};
constexpr W kJuliaLineComments[] = {U"#"};
// An entry is one identifier, so "mutable struct" is listed as two words that match separately.
// "!" ends the names of functions that change their arguments, such as push!. "#=" begins with the
// line opener "#", so the block form has to be tried first.
constinit const LexerSpec JULIA = {
    .block_comment = BlockComment{U"#=", U"=#"},
    .keywords = kJuliaKeywords,
    .types = kJuliaTypes,
    .constants = kJuliaConstants,
    .line_comments = kJuliaLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"!",
    .triple_quotes = true,
    .capitalized_types = true,
};

// OCaml: OCaml's keywords less the constants, nonrec, constraint and the infix operator words; its
// predefined types.
constexpr W kOcamlKeywords[] = {
    U"and", U"as", U"assert", U"begin", U"class", U"do", U"done", U"downto", U"else", U"end",
    U"exception", U"external", U"for", U"fun", U"function", U"functor", U"if", U"in", U"include",
    U"inherit", U"initializer", U"lazy", U"let", U"match", U"method", U"mod", U"module", U"mutable",
    U"new", U"object", U"of", U"open", U"or", U"private", U"rec", U"sig", U"struct", U"then", U"to",
    U"try", U"type", U"val", U"virtual", U"when", U"while", U"with"};
// OCaml writes type names in lower case and puts list, array and option after their parameter, as
// in int list.
constexpr W kOcamlTypes[] = {
    U"int", U"float", U"bool", U"char", U"string", U"unit", U"list", U"array", U"option", U"bytes"};
// None and Some are the constructors of option, capitalised as constructors are in OCaml, so
// entries here set them apart from other capitalised names.
constexpr W kOcamlConstants[] = {U"true", U"false", U"None", U"Some", U"()"};
// No line_comments, as the language has just the "(*" form. The single quote is absent from quotes
// because it also begins type variables such as 'a, which would otherwise open a string; inside a
// name, as in x', ident_body_extra takes it.
constinit const LexerSpec OCAML = {
    .block_comment = BlockComment{U"(*", U"*)"},
    .keywords = kOcamlKeywords,
    .types = kOcamlTypes,
    .constants = kOcamlConstants,
    .quotes = U"\"",
    .ident_body_extra = U"'",
    .capitalized_types = true,
};

// Groovy: Groovy's reserved keywords less null and non-sealed, plus as, in, trait; its primitive
// types and common classes.
constexpr W kGroovyKeywords[] = {
    U"abstract", U"assert", U"break", U"case", U"catch", U"class", U"const", U"continue", U"def",
    U"default", U"do", U"else", U"enum", U"extends", U"final", U"finally", U"for", U"goto", U"if",
    U"implements", U"import", U"instanceof", U"interface", U"native", U"new", U"package", U"public",
    U"protected", U"private", U"return", U"static", U"strictfp", U"super", U"switch",
    U"synchronized", U"this", U"threadsafe", U"throw", U"throws", U"transient", U"try", U"while",
    U"as", U"in", U"trait"};
// Groovy keeps Java's primitives beside the classes that box them, so int and Integer both have
// entries.
constexpr W kGroovyTypes[] = {
    U"boolean", U"byte", U"char", U"short", U"int", U"long", U"float", U"double", U"void",
    U"String", U"Object", U"Integer", U"Boolean", U"List", U"Map"};
// it is the implicit parameter of a closure that declares none.
constexpr W kGroovyConstants[] = {U"true", U"false", U"null", U"it"};
constexpr W kGroovyLineComments[] = {U"//"};
// Both ''' and """ open strings over several lines in Groovy, and "@" begins annotations.
constinit const LexerSpec GROOVY = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kGroovyKeywords,
    .types = kGroovyTypes,
    .constants = kGroovyConstants,
    .line_comments = kGroovyLineComments,
    .quotes = U"\"'",
    .sigils = U"@",
    .triple_quotes = true,
    .capitalized_types = true,
};

// Crystal: Crystal's keywords less the constants and the low-level asm, instance_sizeof, offsetof,
// pointerof, verbatim, uninitialized; its primitive and common types.
constexpr W kCrystalKeywords[] = {
    U"abstract", U"alias", U"annotation", U"as", U"as?", U"begin", U"break", U"case", U"class",
    U"def", U"do", U"else", U"elsif", U"end", U"ensure", U"enum", U"extend", U"for", U"fun", U"if",
    U"in", U"include", U"is_a?", U"lib", U"macro", U"module", U"next", U"nil?", U"of", U"out",
    U"private", U"protected", U"require", U"rescue", U"responds_to?", U"return", U"select", U"self",
    U"sizeof", U"struct", U"super", U"then", U"type", U"typeof", U"union", U"unless", U"until",
    U"when", U"while", U"with", U"yield"};
// Crystal's primitive types are capitalised like its classes. The type Nil and its value nil
// differ by case alone and stand in different lists.
constexpr W kCrystalTypes[] = {
    U"Int8", U"Int16", U"Int32", U"Int64", U"Int128", U"UInt8", U"UInt16", U"UInt32", U"UInt64",
    U"UInt128", U"Float32", U"Float64", U"Bool", U"Char", U"String", U"Symbol", U"Array", U"Hash",
    U"Nil"};
constexpr W kCrystalConstants[] = {U"true", U"false", U"nil"};
constexpr W kCrystalLineComments[] = {U"#"};
// Four keywords, as?, is_a?, nil? and responds_to?, can match only with "?" in ident_body_extra;
// drop it and they fall out without an error. "@" begins instance variables such as @size. No
// block comment is given, so a comment ends with its line.
constinit const LexerSpec CRYSTAL = {
    .keywords = kCrystalKeywords,
    .types = kCrystalTypes,
    .constants = kCrystalConstants,
    .line_comments = kCrystalLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"?!",
    .ident_start_extra = U"@",
    .capitalized_types = true,
};
// clang-format on

}  // namespace text_editor_core::sintaxis
