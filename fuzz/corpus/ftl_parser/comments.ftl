### Resource comment
### on two lines

## Group comment
# Attached to the message below
hello = Hola
# Standalone, a blank line follows

# Two lines
# attached to a term
-brand = korin
#
# an empty comment line above
empty-line-comment = x
#bad comment without space
after-bad = ok
## group right above a message
grouped = y
# comment above junk
= no id
####
# last comment at the end of the file
