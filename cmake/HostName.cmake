# vellicor_is_host_name(<text> <result>): sets <result> to TRUE when <text> is a host name:
# dot-separated labels of letters, digits and hyphens, each 1 to 63 characters that neither
# begin nor end with a hyphen, 253 characters at most. No scheme, port, path or blank.
function(vellicor_is_host_name text result)
  set(label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
  string(REPEAT "[^.]" 64 long_label)
  string(LENGTH "${text}" length)
  if(length GREATER 0 AND length LESS_EQUAL 253 AND text MATCHES "^${label}(\\.${label})*$"
     AND NOT text MATCHES "${long_label}")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
