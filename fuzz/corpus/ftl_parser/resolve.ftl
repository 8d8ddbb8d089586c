# Messages formatted by the resolver goldens; every one of them parses cleanly.
plain = Texto simple
welcome = Bienvenido, { $name }.
two-vars = { $a } y { $b }
multiline =
    primera línea
      con sangría
    
    tras una línea en blanco
inline-multi = empieza aquí
    y sigue
deeper-first =
        más adentro
    menos adentro
placeable-start =
{ $x } sin sangría
    sigue
trailing =
    con espacios al final   
    
text-then-placeable = a{ $x }b{ $x }c
literals = { "texto" } { 42 } { -3.5 } { 1.50 } { 007 } { 0.0 }
escapes = { "\"comillas\" \\ \u00E9 \U01F600 \uD800" } { "{" } { "}" }
nested = { { { "adentro" } } }
plural = { $n ->
    [one] un elemento
   *[other] { $n } elementos
}
exact = { $n ->
    [0] ninguno
    [1] exactamente uno
   *[other] { $n } en total
}
by-word = { $g ->
    [dos] la segunda
   *[uno] la primera
}
literal-one = { 1 ->
    [one] singular
   *[other] plural
}
literal-one-point-zero = { 1.0 ->
    [one] singular
   *[other] plural
}
literal-text = { "one" ->
    [one] la palabra one
   *[other] otra palabra
}
number-arg = Número: { $n }
-brand = { $case ->
    [gen] de korin
   *[nom] korin
}
    .gender = masculine
brand-plain = Usa { -brand }.
brand-gen = El logo { -brand(case: "gen") }.
brand-gender = { -brand.gender ->
    [feminine] ella
   *[masculine] él
}
-needs-var = [{ $x }]
term-var = Sin argumento { -needs-var } y con { -needs-var(x: "valor") }
term-num = { -needs-var(x: 5) }
ref = Ver: { plain }
ref-attr = Título: { with-attr.title }
with-attr = Valor
    .title = El título
attrs-only =
    .title = Solo título
ref-no-value = { attrs-only }
ref-missing = { nope }
ref-missing-attr = { with-attr.nope }
term-missing = { -nope }
term-missing-attr = { -brand.nope ->
    [x] equis
   *[y] por defecto
}
function = { UPPER("x") } y { lower-case }
cycle-a = A { cycle-b }
cycle-b = B { cycle-a }
self = yo { self }
lol0 = LOL
lol1 = { lol0 } { lol0 } { lol0 } { lol0 } { lol0 } { lol0 } { lol0 } { lol0 } { lol0 } { lol0 }
lol2 = { lol1 } { lol1 } { lol1 } { lol1 } { lol1 } { lol1 } { lol1 } { lol1 } { lol1 } { lol1 }
lol3 = { lol2 } { lol2 }
missing-in-selector = { $nope ->
    [one] uno
   *[other] otro
}
select-in-select = { $a ->
    [x] { $b ->
        [one] x y uno
       *[other] x y otro
    }
   *[z] z
}
trailing-text = { $n ->
    [one] uno
   *[other] varios
} al final
