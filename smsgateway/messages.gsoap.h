// The gateway's request and response elements, read by soapcpp2 at build time.
// soapcpp2 turns each class into its element reader and writer; the generated
// files stay in the build tree.
//
// Every element lives in the gateway's namespace under the prefix ns1.  The URI
// given here only names the schema for soapcpp2; the one spoken on the wire is
// the namespace table in namespaces.cpp.

//gsoap ns1 schema namespace:   urn:velsms-gateway
//gsoap ns1 schema elementForm: qualified

// soapcpp2 routes every wide string type through the runtime's own wide
// string writer somewhere in its generic code, so that writer must be
// generated: this unused type asks for it.  Its XML name is xsd:string, which
// the generic element reader already knows, and declared first it comes last
// in that reader's choices.
typedef wchar_t *xsd__string__;

// The three kinds of field.  Their readers and writers are ours
// (fieldserializers.cpp): requests go out as pure ASCII with decimal character
// references, and integers are read leniently.
extern typedef char *xsd__string;      // 8-bit text: the caller's bytes
extern typedef wchar_t *xsd__string_;  // wide text: Unicode characters
extern typedef int xsd__int;

class ns1__validateUser
{ public:
  xsd__string account;
  xsd__string password;
  struct soap *soap;
};

class ns1__validateUserResponse
{ public:
  xsd__int validateUserReturn;
  struct soap *soap;
};

class ns1__modifyPassword
{ public:
  xsd__string account;
  xsd__string oldPassword;
  xsd__string newPassword;
  struct soap *soap;
};

class ns1__modifyPasswordResponse
{ public:
  xsd__int modifyPasswordReturn;
  struct soap *soap;
};

class ns1__sendBatchMessage
{ public:
  xsd__string account;
  xsd__string password;
  xsd__string destmobile;
  xsd__string_ msgText;
  struct soap *soap;
};

class ns1__sendBatchMessageResponse
{ public:
  xsd__int sendBatchMessageReturn;
  struct soap *soap;
};

class ns1__getReceivedMsg
{ public:
  xsd__string account;
  xsd__string password;
  xsd__int param;
  struct soap *soap;
};

class ns1__getReceivedMsgResponse
{ public:
  xsd__string getReceivedMsgReturn;
  struct soap *soap;
};

class ns1__getReceipt
{ public:
  xsd__string account;
  xsd__string password;
  xsd__int taskID;
  struct soap *soap;
};

class ns1__getReceiptResponse
{ public:
  xsd__string_ getReceiptReturn;
  struct soap *soap;
};

class ns1__sendTimelyMessage
{ public:
  xsd__string account;
  xsd__string password;
  xsd__string sendDateTime;
  xsd__string destmobile;
  xsd__string_ msgText;
  struct soap *soap;
};

class ns1__sendTimelyMessageResponse
{ public:
  xsd__int sendTimelyMessageReturn;
  struct soap *soap;
};

class ns1__getTimelySendStatus
{ public:
  xsd__string account;
  xsd__string password;
  xsd__string datetime_USCOREfrom;
  xsd__string datetime_USCOREto;
  struct soap *soap;
};

class ns1__getTimelySendStatusResponse
{ public:
  xsd__string_ getTimelySendStatusReturn;
  struct soap *soap;
};

class ns1__getUserInfo
{ public:
  xsd__string account;
  xsd__string password;
  struct soap *soap;
};

class ns1__getUserInfoResponse
{ public:
  xsd__string_ getUserInfoReturn;
  struct soap *soap;
};

class ns1__sendMessage
{ public:
  xsd__string account;
  xsd__string password;
  xsd__string destmobile;
  xsd__string_ msgText;
  struct soap *soap;
};

class ns1__sendMessageResponse
{ public:
  xsd__int sendMessageReturn;
  struct soap *soap;
};
