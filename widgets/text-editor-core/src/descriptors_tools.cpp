// Descriptors of shells, query and build languages, editors' scripts, assembler, schemas, TeX
// and the JSON and RON data formats. Several use the word lists for other vocabularies: command
// names, registers, instructions, functions of a build language.
#include "text_editor_core/sintaxis.hpp"

namespace text_editor_core::sintaxis {

using W = std::u32string_view;

// The word lists are packed by hand rather than one column per word.
// clang-format off
// Shell.
constexpr W kShellKeywords[] = {
    U"case", U"do", U"done", U"elif", U"else", U"esac", U"exit", U"export", U"fi", U"for",
    U"function", U"if", U"in", U"local", U"read", U"readonly", U"return", U"select", U"set",
    U"shift", U"source", U"then", U"trap", U"unset", U"until", U"while"};
// These are ordinary commands, kept apart from the reserved words above so that the two can be
// told apart. No word is in both lists.
constexpr W kShellTypes[] = {
    U"awk", U"cat", U"cd", U"chmod", U"cp", U"curl", U"cut", U"echo", U"find", U"grep", U"head",
    U"ls", U"mkdir", U"mv", U"printf", U"rm", U"sed", U"sort", U"tail", U"test", U"tr", U"uniq",
    U"wc", U"xargs"};
constexpr W kShellConstants[] = {U"true", U"false"};
constexpr W kShellLineComments[] = {U"#"};
// constinit makes the compiler reject a descriptor that would need code run at startup, so static
// initializers elsewhere can read it in any order. The designators must follow the member order of
// LexerSpec, and a member left out takes its default. The "$" lets an expansion such as $HOME
// start a word and stay whole.
constinit const LexerSpec SHELL = {
    .keywords = kShellKeywords,
    .types = kShellTypes,
    .constants = kShellConstants,
    .line_comments = kShellLineComments,
    .quotes = U"\"'",
    .ident_start_extra = U"$",
};

// SQL.
constexpr W kSqlKeywords[] = {
    U"add", U"all", U"alter", U"and", U"as", U"asc", U"begin", U"between", U"by", U"case",
    U"commit", U"constraint", U"create", U"cross", U"delete", U"desc", U"distinct", U"drop",
    U"else", U"end", U"exists", U"foreign", U"from", U"full", U"group", U"having", U"if", U"in",
    U"index", U"inner", U"insert", U"into", U"is", U"join", U"key", U"left", U"like", U"limit",
    U"not", U"null", U"offset", U"on", U"or", U"order", U"outer", U"primary", U"references",
    U"returning", U"right", U"rollback", U"select", U"set", U"table", U"then", U"transaction",
    U"union", U"unique", U"update", U"using", U"values", U"view", U"when", U"where", U"with"};
constexpr W kSqlTypes[] = {
    U"bigint", U"blob", U"boolean", U"bytea", U"char", U"date", U"decimal", U"double", U"float",
    U"int", U"integer", U"json", U"jsonb", U"numeric", U"real", U"serial", U"smallint", U"text",
    U"time", U"timestamp", U"uuid", U"varchar"};
// null is also in kSqlKeywords, since SQL has it both as a value and in IS NULL. The order in
// which the lists are searched decides which class it gets.
constexpr W kSqlConstants[] = {U"true", U"false", U"null"};
// A marker is a string, not a single character: a - b holds only one dash and stays an expression,
// while -- starts a comment.
constexpr W kSqlLineComments[] = {U"--"};
// SQL words may be written in any case, so SELECT, Select and select all have to match the one
// lower-case entry. That is what case_insensitive is for.
constinit const LexerSpec SQL = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kSqlKeywords,
    .types = kSqlTypes,
    .constants = kSqlConstants,
    .line_comments = kSqlLineComments,
    .quotes = U"'\"",
    .case_insensitive = true,
};

// Clojure.
constexpr W kClojureKeywords[] = {
    U"def", U"defn", U"defn-", U"defmacro", U"defmulti", U"defmethod", U"defprotocol", U"defrecord",
    U"deftype", U"defstruct", U"do", U"doseq", U"dotimes", U"fn", U"for", U"if", U"if-let",
    U"if-not", U"let", U"letfn", U"loop", U"ns", U"quote", U"recur", U"require", U"set!", U"throw",
    U"try", U"catch", U"finally", U"var", U"when", U"when-let", U"when-not", U"while", U"cond",
    U"condp", U"case", U"->", U"->>", U"import", U"in-ns", U"reify", U"binding"};
constexpr W kClojureConstants[] = {U"true", U"false", U"nil"};
constexpr W kClojureLineComments[] = {U";"};
// The extra body characters keep if-let, set! and defn- whole; without the dash, if-let would
// break up into if, a minus and let. The colon lets a keyword such as :name start a word. The
// apostrophe is left out of the quotes because 'x quotes a form and has no closing mark, so
// treating it as a string would swallow the code after it.
constinit const LexerSpec CLOJURE = {
    .keywords = kClojureKeywords,
    .constants = kClojureConstants,
    .line_comments = kClojureLineComments,
    .quotes = U"\"",
    .ident_body_extra = U"-?!*+/><=",
    .ident_start_extra = U":",
};

// Elisp.
constexpr W kElispKeywords[] = {
    U"defun", U"defvar", U"defcustom", U"defconst", U"defmacro", U"defgroup", U"defface", U"lambda",
    U"let", U"let*", U"if", U"when", U"unless", U"cond", U"while", U"dolist", U"dotimes", U"progn",
    U"prog1", U"setq", U"setq-default", U"require", U"provide", U"interactive", U"save-excursion",
    U"with-current-buffer", U"condition-case", U"unwind-protect", U"and", U"or", U"not", U"quote"};
constexpr W kElispConstants[] = {U"t", U"nil"};
constexpr W kElispLineComments[] = {U";"};
// The dash and the star matter to the list itself: setq-default must not stop at setq, nor let* at
// let. As in CLOJURE, the apostrophe is not a string quote, because 'symbol has no closing mark.
constinit const LexerSpec ELISP = {
    .keywords = kElispKeywords,
    .constants = kElispConstants,
    .line_comments = kElispLineComments,
    .quotes = U"\"",
    .ident_body_extra = U"-?!*+/><=",
};

// VimScript.
constexpr W kVimscriptKeywords[] = {
    U"if", U"elseif", U"else", U"endif", U"while", U"endwhile", U"for", U"endfor", U"function",
    U"endfunction", U"return", U"let", U"unlet", U"call", U"execute", U"set", U"setlocal", U"map",
    U"nmap", U"vmap", U"imap", U"noremap", U"nnoremap", U"inoremap", U"vnoremap", U"autocmd",
    U"augroup", U"source", U"try", U"catch", U"endtry", U"finally", U"throw", U"echo", U"echom",
    U"command", U"highlight", U"syntax", U"normal", U"vim9script", U"def", U"enddef", U"export",
    U"import", U"const", U"var"};
constexpr W kVimscriptTypes[] = {U"number", U"string", U"list", U"dict", U"func", U"bool", U"blob"};
// These words hold a colon, so they can match only because VIMSCRIPT has ":" among its extra body
// characters. Removing it there would leave v as a word of its own.
constexpr W kVimscriptConstants[] = {U"v:true", U"v:false", U"v:null"};
// The double quote opens a comment in legacy scripts and # does so in Vim9 script. Because of the
// first, VIMSCRIPT lists only the apostrophe as a string quote; the same character cannot mean
// both.
constexpr W kVimscriptLineComments[] = {U"\"", U"#"};
// The # is a comment marker and also an extra body character: inside an autoload name such as
// foo#bar it belongs to the name. The start characters cover options such as &number and
// environment variables such as $HOME.
constinit const LexerSpec VIMSCRIPT = {
    .keywords = kVimscriptKeywords,
    .types = kVimscriptTypes,
    .constants = kVimscriptConstants,
    .line_comments = kVimscriptLineComments,
    .quotes = U"'",
    .ident_body_extra = U":#",
    .ident_start_extra = U"&$",
};

// Asm.
constexpr W kAsmKeywords[] = {
    U"mov", U"movq", U"movl", U"movb", U"lea", U"push", U"pop", U"call", U"ret", U"jmp", U"je",
    U"jne", U"jz", U"jnz", U"jg", U"jl", U"jge", U"jle", U"cmp", U"test", U"add", U"sub", U"mul",
    U"imul", U"div", U"idiv", U"inc", U"dec", U"and", U"or", U"xor", U"not", U"shl", U"shr", U"sar",
    U"nop", U"hlt", U"int", U"syscall", U"leave", U"section", U"global", U"extern", U"db", U"dw",
    U"dd", U"dq", U"equ", U"times", U"resb", U"align", U"byte", U"word", U"dword", U"qword"};
constexpr W kAsmTypes[] = {
    U"rax", U"rbx", U"rcx", U"rdx", U"rsi", U"rdi", U"rsp", U"rbp", U"eax", U"ebx", U"ecx", U"edx",
    U"esi", U"edi", U"esp", U"ebp", U"ax", U"bx", U"cx", U"dx", U"al", U"bl", U"cl", U"dl", U"r8",
    U"r9", U"r10", U"r11", U"r12", U"r13", U"r14", U"r15", U"xmm0", U"xmm1", U"xmm2", U"xmm3"};
// Assemblers differ in their comment sign, so all three are accepted for one shared descriptor.
constexpr W kAsmLineComments[] = {U";", U"#", U"//"};
// The dot lets a directive such as .text or a local label such as .loop start a word.
constinit const LexerSpec ASM = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kAsmKeywords,
    .types = kAsmTypes,
    .line_comments = kAsmLineComments,
    .quotes = U"\"'",
    .ident_start_extra = U"%.",
};

// PowerShell.
constexpr W kPowershellKeywords[] = {
    U"begin", U"break", U"catch", U"class", U"continue", U"data", U"do", U"dynamicparam", U"else",
    U"elseif", U"end", U"enum", U"exit", U"filter", U"finally", U"for", U"foreach", U"from",
    U"function", U"if", U"in", U"param", U"process", U"return", U"switch", U"throw", U"trap",
    U"try", U"until", U"using", U"while", U"workflow"};
constexpr W kPowershellTypes[] = {
    U"string", U"int", U"long", U"bool", U"double", U"decimal", U"char", U"byte", U"array",
    U"hashtable", U"psobject", U"scriptblock", U"void"};
// The entries include the dollar sign, so they rely on "$" being a start character in POWERSHELL.
// A bare true is a different word and does not match.
constexpr W kPowershellConstants[] = {U"$true", U"$false", U"$null", U"$_", U"$args", U"$PSItem"};
constexpr W kPowershellLineComments[] = {U"#"};
// The dash joins verb and noun in command names. ForEach-Object is then one word and is not taken
// for the keyword foreach followed by something else.
constinit const LexerSpec POWERSHELL = {
    .block_comment = BlockComment{U"<#", U"#>"},
    .keywords = kPowershellKeywords,
    .types = kPowershellTypes,
    .constants = kPowershellConstants,
    .line_comments = kPowershellLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"-",
    .ident_start_extra = U"$",
    .case_insensitive = true,
};

// Batch.
constexpr W kBatchKeywords[] = {
    U"call", U"echo", U"endlocal", U"exit", U"for", U"goto", U"if", U"in", U"do", U"not", U"pause",
    U"set", U"setlocal", U"shift", U"start", U"cd", U"copy", U"del", U"dir", U"md", U"rd", U"ren",
    U"type", U"errorlevel", U"defined", U"exist", U"else"};
constexpr W kBatchConstants[] = {U"nul", U"on", U"off"};
// The space after rem is part of the marker. Without it, any word that begins with those letters,
// such as remove, would turn the rest of its line into a comment.
constexpr W kBatchLineComments[] = {U"rem ", U"::"};
// The percent sign lets a variable such as %PATH% start a word. Only the double quote delimits
// strings, as an apostrophe is plain text in batch files and often has no partner.
constinit const LexerSpec BATCH = {
    .keywords = kBatchKeywords,
    .constants = kBatchConstants,
    .line_comments = kBatchLineComments,
    .quotes = U"\"",
    .ident_start_extra = U"%",
    .case_insensitive = true,
};

// Make.
constexpr W kMakeKeywords[] = {
    U"ifeq", U"ifneq", U"ifdef", U"ifndef", U"else", U"endif", U"include", U"-include", U"sinclude",
    U"define", U"endef", U"export", U"unexport", U"override", U"vpath", U"wildcard", U"shell",
    U"patsubst", U"subst", U"foreach", U"call", U"eval", U"value", U"origin", U"notdir", U"dir",
    U"basename", U"suffix", U"addprefix", U"addsuffix"};
constexpr W kMakeLineComments[] = {U"#"};
// The dash is allowed only inside a word, so a target such as install-strip stays whole. The dot
// lets special targets such as .PHONY start a word.
constinit const LexerSpec MAKE = {
    .keywords = kMakeKeywords,
    .line_comments = kMakeLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"-",
    .ident_start_extra = U"$.@",
};

// CMake.
constexpr W kCmakeKeywords[] = {
    U"add_executable", U"add_library", U"add_subdirectory", U"add_custom_command",
    U"add_custom_target", U"add_definitions", U"cmake_minimum_required", U"else", U"elseif",
    U"endforeach", U"endfunction", U"endif", U"endmacro", U"endwhile", U"find_package",
    U"find_library", U"foreach", U"function", U"if", U"include", U"include_directories", U"install",
    U"list", U"macro", U"message", U"option", U"project", U"return", U"set",
    U"set_target_properties", U"string", U"target_compile_options", U"target_include_directories",
    U"target_link_libraries", U"while"};
// The first five are cache entry types and the last three are visibility words for target
// commands. When case is ignored, STRING here equals string in kCmakeKeywords, so the search order
// of the lists decides its class.
constexpr W kCmakeTypes[] = {
    U"BOOL", U"STRING", U"PATH", U"FILEPATH", U"INTERNAL", U"PUBLIC", U"PRIVATE", U"INTERFACE"};
constexpr W kCmakeConstants[] = {
    U"ON", U"OFF", U"TRUE", U"FALSE", U"NOTFOUND", U"REQUIRED", U"QUIET"};
constexpr W kCmakeLineComments[] = {U"#"};
// Command names are listed in lower case but types and constants in upper case. Ignoring case
// therefore needs both the list word and the source word folded; lowering only the source would
// turn ON into on and miss the entry.
constinit const LexerSpec CMAKE = {
    .keywords = kCmakeKeywords,
    .types = kCmakeTypes,
    .constants = kCmakeConstants,
    .line_comments = kCmakeLineComments,
    .quotes = U"\"",
    .ident_start_extra = U"$",
    .case_insensitive = true,
};

// Dockerfile.
constexpr W kDockerfileKeywords[] = {
    U"FROM", U"RUN", U"CMD", U"LABEL", U"MAINTAINER", U"EXPOSE", U"ENV", U"ADD", U"COPY",
    U"ENTRYPOINT", U"VOLUME", U"USER", U"WORKDIR", U"ARG", U"ONBUILD", U"STOPSIGNAL",
    U"HEALTHCHECK", U"SHELL", U"AS"};
constexpr W kDockerfileLineComments[] = {U"#"};
// Instructions are listed in their usual upper case, but Docker accepts from as well as FROM,
// hence case_insensitive.
constinit const LexerSpec DOCKERFILE = {
    .keywords = kDockerfileKeywords,
    .line_comments = kDockerfileLineComments,
    .quotes = U"\"'",
    .ident_start_extra = U"$",
    .case_insensitive = true,
};

// Nix.
constexpr W kNixKeywords[] = {
    U"assert", U"else", U"if", U"in", U"inherit", U"let", U"or", U"rec", U"then", U"with",
    U"import", U"builtins", U"derivation", U"mkDerivation"};
constexpr W kNixConstants[] = {U"true", U"false", U"null"};
constexpr W kNixLineComments[] = {U"#"};
// The apostrophe is both a quote and a body character, and its position tells them apart: in
// foldl' it ends the name, while one that does not follow a name opens a string. The dash is legal
// in Nix names too.
constinit const LexerSpec NIX = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kNixKeywords,
    .constants = kNixConstants,
    .line_comments = kNixLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"-'",
};

// Terraform.
constexpr W kHclKeywords[] = {
    U"resource", U"provider", U"variable", U"output", U"module", U"data", U"locals", U"terraform",
    U"for", U"for_each", U"if", U"in", U"dynamic", U"content", U"depends_on", U"count",
    U"provisioner", U"backend", U"required_providers"};
constexpr W kHclTypes[] = {
    U"string", U"number", U"bool", U"list", U"map", U"set", U"object", U"tuple", U"any"};
constexpr W kHclConstants[] = {U"true", U"false", U"null"};
constexpr W kHclLineComments[] = {U"#", U"//"};
// HCL names may contain dashes, so data-dir has to be read as one word and not as the keyword data
// with a tail.
constinit const LexerSpec HCL = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kHclKeywords,
    .types = kHclTypes,
    .constants = kHclConstants,
    .line_comments = kHclLineComments,
    .quotes = U"\"'",
    .ident_body_extra = U"-",
};

// Protobuf: the protobuf language's keywords less edition, weak, group and max; its scalar types.
constexpr W kProtoKeywords[] = {
    U"syntax", U"import", U"public", U"package", U"option", U"message", U"enum", U"service", U"rpc",
    U"returns", U"stream", U"repeated", U"optional", U"required", U"oneof", U"map", U"reserved",
    U"extend", U"extensions", U"to"};
constexpr W kProtoTypes[] = {
    U"double", U"float", U"int32", U"int64", U"uint32", U"uint64", U"sint32", U"sint64", U"fixed32",
    U"fixed64", U"sfixed32", U"sfixed64", U"bool", U"string", U"bytes"};
constexpr W kProtoConstants[] = {U"true", U"false"};
constexpr W kProtoLineComments[] = {U"//"};
// Message and enum names come from the user and cannot be listed. capitalized_types covers them by
// their first letter: in "UserProfile owner = 1;" the first word is a type, while lower-case
// scalars such as int32 still need kProtoTypes.
constinit const LexerSpec PROTO = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .keywords = kProtoKeywords,
    .types = kProtoTypes,
    .constants = kProtoConstants,
    .line_comments = kProtoLineComments,
    .quotes = U"\"'",
    .capitalized_types = true,
};

// GraphQL: GraphQL's keywords; its built-in scalars.
constexpr W kGraphqlKeywords[] = {
    U"query", U"mutation", U"subscription", U"fragment", U"on", U"type", U"interface", U"union",
    U"enum", U"input", U"scalar", U"schema", U"extend", U"directive", U"implements", U"repeatable"};
constexpr W kGraphqlTypes[] = {U"Int", U"Float", U"String", U"Boolean", U"ID"};
constexpr W kGraphqlConstants[] = {U"true", U"false", U"null"};
constexpr W kGraphqlLineComments[] = {U"#"};
// The @ introduces directives such as @deprecated. Descriptions may stand between triple quotes
// and span lines; without triple_quotes, the opening """ would read as an empty string followed by
// the start of another.
constinit const LexerSpec GRAPHQL = {
    .keywords = kGraphqlKeywords,
    .types = kGraphqlTypes,
    .constants = kGraphqlConstants,
    .line_comments = kGraphqlLineComments,
    .quotes = U"\"",
    .sigils = U"@",
    .triple_quotes = true,
    .capitalized_types = true,
};

// TeX.
constexpr W kTexKeywords[] = {
    U"\\begin", U"\\end", U"\\documentclass", U"\\usepackage", U"\\section", U"\\subsection",
    U"\\subsubsection", U"\\chapter", U"\\part", U"\\paragraph", U"\\newcommand", U"\\renewcommand",
    U"\\newenvironment", U"\\label", U"\\ref", U"\\cite", U"\\item", U"\\textbf", U"\\textit",
    U"\\emph", U"\\includegraphics", U"\\input", U"\\include", U"\\caption", U"\\footnote",
    U"\\title", U"\\author", U"\\date", U"\\maketitle"};
constexpr W kTexLineComments[] = {U"%"};
// The backslash is part of each listed word, so \section matches while the word section in running
// text does not. No quotes are given because the text is prose: the apostrophe in "don't" would
// otherwise open a string.
constinit const LexerSpec TEX = {
    .keywords = kTexKeywords,
    .line_comments = kTexLineComments,
    .ident_start_extra = U"\\",
};

// JSON.
constexpr W kJsonConstants[] = {U"true", U"false", U"null"};
// Standard JSON has no comments, but configuration files in the wider dialect do, so both comment
// forms are recognised.
constexpr W kJsonLineComments[] = {U"//"};
constinit const LexerSpec JSON = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .constants = kJsonConstants,
    .line_comments = kJsonLineComments,
    .quotes = U"\"",
};

// RON.
constexpr W kRonConstants[] = {U"true", U"false", U"None", U"Some"};
constexpr W kRonLineComments[] = {U"//"};
// None and Some are listed as constants but also start with a capital, so the constants must be
// checked before the capital-letter rule for them to keep that class. Other capitalised names,
// such as those of structs and enum variants, fall to capitalized_types.
constinit const LexerSpec RON = {
    .block_comment = BlockComment{U"/*", U"*/"},
    .constants = kRonConstants,
    .line_comments = kRonLineComments,
    .quotes = U"\"'",
    .capitalized_types = true,
};
// clang-format on

}  // namespace text_editor_core::sintaxis
