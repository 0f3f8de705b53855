// The precompiled Qt headers the tests share are made from this unit.
